#pragma once

// Every record the service sends, with its validator (a constant whose name ends in "Schema").
#include "core/records/AuthRecords.h"
#include "core/records/CardRecords.h"
#include "core/records/ConversationRecords.h"
#include "core/records/IslandRecords.h"
#include "core/records/LaunchRecords.h"
#include "core/records/MessageRecords.h"
#include "core/records/ReminderRecords.h"
