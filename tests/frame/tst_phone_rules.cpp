/*
 * Data-driven Qt tests check the phone helpers in PhoneRules.h: digit limits per area code, region
 * defaults, number validity, US-style display formatting, input cleanup and masking. Each `_data`
 * slot builds named rows, and the slot of the same name fetches each row and compares it with one
 * or more free functions. Every helper that takes a region gets "cn" here, except in
 * `regionDefaults`, which checks how "cn" and "overseas" differ.
 */
#include "frame/PhoneRules.h"

#include <QTest>

using namespace kelo::frame;

class TstPhoneRules : public QObject {
    Q_OBJECT

private slots:
    void limits_data()
    {
        QTest::addColumn<QString>("areaCode");
        QTest::addColumn<int>("minDigits");
        QTest::addColumn<int>("maxDigits");
        QTest::addColumn<int>("inputMax");

        // Columns are the least and most digits a number may have and the longest text the input
        // box accepts, which can exceed the digit count once formatting characters are added.
        QTest::newRow("86") << "86" << 11 << 11 << 11;
        QTest::newRow("+86 with sign") << "+86" << 11 << 11 << 11;
        QTest::newRow("852") << "852" << 8 << 8 << 8;
        QTest::newRow("853") << "853" << 8 << 8 << 8;
        QTest::newRow("886") << "886" << 9 << 9 << 9;
        // Area code 1 allows 14 characters of input, exactly the length of "(555) 123-4567": 10
        // digits plus two parentheses, a space and a dash.
        QTest::newRow("1") << "1" << 10 << 10 << 14;
        QTest::newRow("unlisted 44") << "44" << 6 << 15 << 15;
        // A longer code that begins with 1 gets the wide 6 to 15 range for unlisted codes, not the
        // North American limits.
        QTest::newRow("unlisted 1242 is not 1") << "1242" << 6 << 15 << 15;
        // A code with no digits in it falls back to the region's default area code, which for "cn"
        // is 86, giving 11 digits.
        QTest::newRow("no digits: the default (cn)") << "+" << 11 << 11 << 11;
    }

    void limits()
    {
        QFETCH(QString, areaCode);
        QFETCH(int, minDigits);
        QFETCH(int, maxDigits);
        QFETCH(int, inputMax);
        QCOMPARE(getPhoneMinDigits(areaCode, "cn"), minDigits);
        QCOMPARE(getPhoneMaxDigits(areaCode, "cn"), maxDigits);
        QCOMPARE(getPhoneInputMaxLength(areaCode, "cn"), inputMax);
    }

    void regionDefaults()
    {
        QCOMPARE(getDefaultLoginAreaCode("cn"), QStringLiteral("86"));
        QCOMPARE(getDefaultLoginAreaCode("overseas"), QStringLiteral("1"));
        QCOMPARE(normalizeAreaCode("", "overseas"), QStringLiteral("1"));
        // Normalizing keeps only the digits, so "(+8-52)" becomes "852".
        QCOMPARE(normalizeAreaCode("(+8-52)", "cn"), QStringLiteral("852"));
        QCOMPARE(PHONE_DIGITS_LENGTH("cn"), 11);
        QCOMPARE(PHONE_DIGITS_LENGTH("overseas"), 10);
        QCOMPARE(PHONE_INPUT_MAX_LENGTH("cn"), 11);
        QCOMPARE(PHONE_INPUT_MAX_LENGTH("overseas"), 14);
        // With no area code, the display rule uses the region's default.
        QCOMPARE(formatPhoneForDisplay("5551234567", "", "overseas"), QStringLiteral("(555) 123-4567"));
        // For "cn" the default area code is 86, so the same ten digits are shown without any US
        // punctuation.
        QCOMPARE(formatPhoneForDisplay("5551234567", "", "cn"), QStringLiteral("5551234567"));
    }

    void validity_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("areaCode");
        QTest::addColumn<bool>("valid");

        QTest::newRow("86 ten digits") << "1380013800"
                                       << "86" << false;
        QTest::newRow("86 exactly eleven") << "13800138000"
                                           << "86" << true;
        QTest::newRow("86 twelve") << "138001380001"
                                   << "86" << false;
        // Validity counts digits only, so the parentheses, space and dash of a formatted US number
        // do not stop it from passing.
        QTest::newRow("1 ten digits formatted") << "(555) 123-4567"
                                                << "1" << true;
        QTest::newRow("1 nine digits") << "555123456"
                                       << "1" << false;
        QTest::newRow("852 eight") << "51234567"
                                   << "852" << true;
        // Eight digits pass for 852 but fail for 886, which needs exactly nine.
        QTest::newRow("886 eight") << "91234567"
                                   << "886" << false;
        QTest::newRow("unlisted five") << "12345"
                                       << "44" << false;
        QTest::newRow("unlisted six") << "123456"
                                      << "44" << true;
        QTest::newRow("unlisted fifteen") << "123456789012345"
                                          << "44" << true;
        QTest::newRow("unlisted sixteen") << "1234567890123456"
                                          << "44" << false;
    }

    void validity()
    {
        QFETCH(QString, number);
        QFETCH(QString, areaCode);
        QFETCH(bool, valid);
        QCOMPARE(isPhoneNumberValid(number, areaCode, "cn"), valid);
    }

    void usFormatting_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shown");

        // Empty input gives empty output rather than a lone opening parenthesis.
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("one") << "5"
                             << "(5";
        QTest::newRow("three") << "555"
                               << "(555";
        QTest::newRow("four") << "5551"
                              << "(555) 1";
        QTest::newRow("six") << "555123"
                             << "(555) 123";
        QTest::newRow("seven") << "5551234"
                               << "(555) 123-4";
        QTest::newRow("ten") << "5551234567"
                             << "(555) 123-4567";
        // Digits after the tenth are dropped from the display.
        QTest::newRow("eleven: the tenth is the last") << "55512345678"
                                                       << "(555) 123-4567";
    }

    void usFormatting()
    {
        QFETCH(QString, digits);
        QFETCH(QString, shown);
        QCOMPARE(formatUsPhoneNumber(digits), shown);
        QCOMPARE(formatPhoneForDisplay(digits, "1", "cn"), shown);
        // Every formatted result must fit in the input box, so the box never truncates its own
        // formatting.
        QVERIFY(formatUsPhoneNumber(digits).size() <= getPhoneInputMaxLength("1", "cn"));
    }

    void input_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("areaCode");
        QTest::addColumn<QString>("kept");

        // Cleanup keeps digits only and cuts them to the area code's maximum, so a twelfth digit
        // for 86 is lost.
        QTest::newRow("86 twelfth digit refused") << "138001380001"
                                                  << "86"
                                                  << "13800138000";
        QTest::newRow("formatted US text back to digits") << "(555) 123-4567"
                                                          << "1"
                                                          << "5551234567";
        // Switching from 1 to 852 trims the same digits down to 852's eight-digit limit.
        QTest::newRow("1 to 852 cuts to eight") << "5551234567"
                                                << "852"
                                                << "55512345";
        QTest::newRow("letters dropped") << "12a3-4 5"
                                         << "44"
                                         << "12345";
    }

    void input()
    {
        QFETCH(QString, typed);
        QFETCH(QString, areaCode);
        QFETCH(QString, kept);
        QCOMPARE(sanitizePhoneInput(typed, areaCode, "cn"), kept);
    }

    void masking_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("areaCode");
        QTest::addColumn<QString>("masked");

        // Numbers of six digits or fewer are shown whole after "+code ".
        QTest::newRow("six digits unmasked") << "123456"
                                             << "44"
                                             << "+44 123456";
        // Longer numbers keep their first three and last four digits with four asterisks between;
        // the asterisk count stays at four even when, as with seven digits, nothing is actually
        // hidden.
        QTest::newRow("seven digits masked") << "1234567"
                                             << "44"
                                             << "+44 123****4567";
        QTest::newRow("cn number") << "13800138000"
                                   << "86"
                                   << "+86 138****8000";
        QTest::newRow("us number") << "5551234567"
                                   << "1"
                                   << "+1 555****4567";
    }

    void masking()
    {
        QFETCH(QString, number);
        QFETCH(QString, areaCode);
        QFETCH(QString, masked);
        QCOMPARE(maskPhoneNumber(number, areaCode), masked);
    }
};

QTEST_GUILESS_MAIN(TstPhoneRules)
#include "tst_phone_rules.moc"
