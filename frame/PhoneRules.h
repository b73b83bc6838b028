#pragma once

#include <QString>

// Phone-number rules of the sign-in form: digit counts per area code, display formatting, masking.
// Every function first normalises its area code. The market region is a parameter so the rules of
// both builds can be checked; the program passes the build's region.
namespace kelo::frame {

inline constexpr int CN_PHONE_DIGITS_LENGTH = 11;
inline constexpr int US_PHONE_DIGITS_LENGTH = 10;
inline constexpr int INTERNATIONAL_PHONE_MIN_LENGTH = 6;
inline constexpr int INTERNATIONAL_PHONE_MAX_LENGTH = 15;

// "overseas" when the build says so, otherwise "cn".
QString getMarketRegion();
bool isOverseas(const QString &region = getMarketRegion());
// "1" overseas, otherwise "86".
QString getDefaultLoginAreaCode(const QString &region = getMarketRegion());
int PHONE_DIGITS_LENGTH(const QString &region = getMarketRegion());
int PHONE_INPUT_MAX_LENGTH(const QString &region = getMarketRegion());

// Digits only; the default area code when none are left.
QString normalizeAreaCode(const QString &areaCode, const QString &region = getMarketRegion());
int getPhoneMinDigits(const QString &areaCode, const QString &region = getMarketRegion());
int getPhoneMaxDigits(const QString &areaCode, const QString &region = getMarketRegion());
// The text field's character limit: the formatted length for "1", else the maximum digit count.
int getPhoneInputMaxLength(const QString &areaCode, const QString &region = getMarketRegion());
bool isPhoneNumberValid(const QString &phoneNumber, const QString &areaCode, const QString &region = getMarketRegion());
// (ddd) ddd-dddd, built up as digits arrive; digits past the tenth are dropped.
QString formatUsPhoneNumber(const QString &digits);
QString formatPhoneForDisplay(
    const QString &phoneNumber, const QString &areaCode = {}, const QString &region = getMarketRegion());

// Only the decimal digits of a text.
QString digitsOnly(const QString &text);
// What the field keeps of a typed text: its digits, cut to the area code's maximum.
QString sanitizePhoneInput(const QString &text, const QString &areaCode, const QString &region = getMarketRegion());
// The number as the code step shows it: "+86 138****5678", or every digit when fewer than 7.
QString maskPhoneNumber(const QString &phoneNumber, const QString &areaCode);

} // namespace kelo::frame
