/*
 * Holds per-area-code digit limits and the formatting rules for phone input. Every limit goes
 * through limitsFor, which first normalises the area code, so "+86", " 86" and "86" share one rule
 * and an empty code takes the region's default.
 */
#include "PhoneRules.h"

#include <kelo/BuildSettings.h>

namespace kelo::frame {

QString getMarketRegion()
{
    // Any build setting other than "overseas" yields "cn".
    return QLatin1String(kelo::build::kMarketRegion) == QLatin1String("overseas") ? QStringLiteral("overseas")
                                                                                  : QStringLiteral("cn");
}

bool isOverseas(const QString &region)
{
    return region == QLatin1String("overseas");
}

QString getDefaultLoginAreaCode(const QString &region)
{
    return isOverseas(region) ? QStringLiteral("1") : QStringLiteral("86");
}

int PHONE_DIGITS_LENGTH(const QString &region)
{
    return isOverseas(region) ? US_PHONE_DIGITS_LENGTH : CN_PHONE_DIGITS_LENGTH;
}

int PHONE_INPUT_MAX_LENGTH(const QString &region)
{
    // The default area code's field limit: 11 for "cn", 14 for "overseas".
    return getPhoneInputMaxLength(getDefaultLoginAreaCode(region), region);
}

QString digitsOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only ASCII 0-9 pass; other Unicode digit characters are dropped too.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out.append(c);
        }
    }
    return out;
}

QString normalizeAreaCode(const QString &areaCode, const QString &region)
{
    const QString digits = digitsOnly(areaCode);
    return digits.isEmpty() ? getDefaultLoginAreaCode(region) : digits;
}

namespace {

// min and max bound the digit count for validity. inputMax limits the text field and differs only
// for "1", where 14 is the length of "(ddd) ddd-dddd".
struct Limits {
    int min;
    int max;
    int inputMax;
};

Limits limitsFor(const QString &areaCode, const QString &region)
{
    const QString code = normalizeAreaCode(areaCode, region);
    if (code == QLatin1String("86")) {
        return {CN_PHONE_DIGITS_LENGTH, CN_PHONE_DIGITS_LENGTH, CN_PHONE_DIGITS_LENGTH};
    }
    if (code == QLatin1String("852") || code == QLatin1String("853")) {
        return {8, 8, 8};
    }
    if (code == QLatin1String("886")) {
        return {9, 9, 9};
    }
    if (code == QLatin1String("1")) {
        return {US_PHONE_DIGITS_LENGTH, US_PHONE_DIGITS_LENGTH, 14};
    }
    // Any area code not listed gets the general range of 6 to 15 digits.
    return {INTERNATIONAL_PHONE_MIN_LENGTH, INTERNATIONAL_PHONE_MAX_LENGTH, INTERNATIONAL_PHONE_MAX_LENGTH};
}

} // namespace

int getPhoneMinDigits(const QString &areaCode, const QString &region)
{
    return limitsFor(areaCode, region).min;
}
int getPhoneMaxDigits(const QString &areaCode, const QString &region)
{
    return limitsFor(areaCode, region).max;
}
int getPhoneInputMaxLength(const QString &areaCode, const QString &region)
{
    return limitsFor(areaCode, region).inputMax;
}

bool isPhoneNumberValid(const QString &phoneNumber, const QString &areaCode, const QString &region)
{
    const auto count = digitsOnly(phoneNumber).size();
    const Limits limits = limitsFor(areaCode, region);
    // Only digits are counted: "138 1234 5678" under 86 has 11 digits and is valid.
    return count >= limits.min && count <= limits.max;
}

QString formatUsPhoneNumber(const QString &digits)
{
    const QString d = digitsOnly(digits).left(US_PHONE_DIGITS_LENGTH);
    if (d.isEmpty()) {
        return {};
    }
    // Partial input is shaped as it grows: "415" gives "(415", "41555" gives "(415) 55", and
    // "4155550" gives "(415) 555-0".
    if (d.size() <= 3) {
        return QLatin1Char('(') + d;
    }
    if (d.size() <= 6) {
        return QStringLiteral("(%1) %2").arg(d.left(3), d.mid(3));
    }
    return QStringLiteral("(%1) %2-%3").arg(d.left(3), d.mid(3, 3), d.mid(6));
}

QString formatPhoneForDisplay(const QString &phoneNumber, const QString &areaCode, const QString &region)
{
    // Only area code "1" is formatted; every other code shows the number as given.
    const QString code = normalizeAreaCode(areaCode.isEmpty() ? getDefaultLoginAreaCode(region) : areaCode, region);
    return code == QLatin1String("1") ? formatUsPhoneNumber(phoneNumber) : phoneNumber;
}

QString sanitizePhoneInput(const QString &text, const QString &areaCode, const QString &region)
{
    // The cut uses the digit maximum, not inputMax, so for "1" the field keeps at most 10 digits.
    return digitsOnly(text).left(getPhoneMaxDigits(areaCode, region));
}

QString maskPhoneNumber(const QString &phoneNumber, const QString &areaCode)
{
    const QString digits = digitsOnly(phoneNumber);
    // The area code is printed as passed, without normalising.
    const QString prefix = QLatin1Char('+') + areaCode + QLatin1Char(' ');
    // Under 7 digits the number shows unmasked; from 7 digits on, the first 3 and last 4 stay, so
    // "1234567" with "852" becomes "+852 123****4567".
    if (digits.size() < 7) {
        return prefix + digits;
    }
    return prefix + digits.left(3) + QStringLiteral("****") + digits.right(4);
}

} // namespace kelo::frame
