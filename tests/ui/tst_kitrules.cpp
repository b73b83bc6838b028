/*
 * Table-driven checks of the UI kit's pure helper rules, the icon set and its filled forms, the
 * reduced-motion controller and the easing curves. Most tests pair a _data slot that lists rows
 * with a slot that fetches one row and compares one function's result against it. The
 * reduced-motion tests change a process environment variable and restore it within the same row.
 */
#include "chat/ui/Easings.h"
#include "chat/ui/IconSet.h"
#include "chat/ui/KitRules.h"
#include "chat/ui/ReducedMotionController.h"

#include <QDBusVariant>
#include <QSignalSpy>

#include <QStandardPaths>
#include <QTest>

using namespace kelo::ui;

class TestKitRules : public QObject {
    Q_OBJECT

private slots:
    // Test mode keeps anything QStandardPaths resolves during these tests away from the user's
    // real directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void normalizeCells_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("reported");

        // From the rows: for "code" the filter keeps only ASCII letters and digits, upper-cased.
        // For any other variant it keeps only ASCII digits. The result is then cut to the length,
        // and a length of zero or below keeps nothing.
        QTest::newRow("code keeps letters and digits, upper-cased") << "ab-12 c9x"
                                                                    << "code" << 6 << "AB12C9";
        QTest::newRow("otp keeps digits only") << "12a3"
                                               << "otp" << 6 << "123";
        QTest::newRow("paste longer than the row is cut") << "1234567890"
                                                          << "otp" << 4 << "1234";
        // In "ä1ß2é" the non-ASCII letters are dropped, leaving "12", which is shorter than the
        // length of 4 and is not padded.
        QTest::newRow("code drops letters outside A-Z") << QStringLiteral("ä1ß2é") << "code" << 4 << "12";
        QTest::newRow("otp drops non-ASCII digits") << QStringLiteral("١٢3") << "otp" << 4 << "3";
        QTest::newRow("code: digits count toward the length") << "x9y8z7"
                                                              << "code" << 4 << "X9Y8";
        QTest::newRow("empty text") << ""
                                    << "code" << 4 << "";
        QTest::newRow("zero length keeps nothing") << "1234"
                                                   << "otp" << 0 << "";
        QTest::newRow("negative length keeps nothing") << "1234"
                                                       << "otp" << -2 << "";
        // "pin" is not a known variant, so "a1b2" is filtered as digits only and gives "12".
        QTest::newRow("an unknown variant filters as otp") << "a1b2"
                                                           << "pin" << 4 << "12";
    }

    void normalizeCells()
    {
        QFETCH(QString, typed);
        QFETCH(QString, variant);
        QFETCH(int, length);
        QFETCH(QString, reported);
        QCOMPARE(KitRules::normalizeCells(typed, variant, length), reported);
    }

    void avatarInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");

        // The name is trimmed first and its first character upper-cased. An empty or
        // all-whitespace name gives a question mark.
        QTest::newRow("leading spaces are trimmed") << "  amy"
                                                    << "A";
        QTest::newRow("empty name") << ""
                                    << "?";
        QTest::newRow("blank name") << " \t "
                                    << "?";
        QTest::newRow("Chinese name") << QStringLiteral("小明") << QStringLiteral("小");
        // The initial is the first whole character, so a surrogate pair stays together rather than
        // being cut to one UTF-16 code unit.
        QTest::newRow("a character outside the BMP stays whole") << QStringLiteral("😀 joy") << QStringLiteral("😀");
        QTest::newRow("already upper case") << "Zed"
                                            << "Z";
    }

    void avatarInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(kelo::ui::avatarInitial(name), initial);
    }

    void avatarDotSize_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("dot");

        // The rows fit a dot of 0.28 times the size, rounded, with a minimum of 8. For example, 40
        // gives 11.2, rounded to 11; 64 gives 17.92, rounded to 18; 20 gives 5.6, held at 8.
        QTest::newRow("20 is held at the minimum") << 20.0 << 8;
        QTest::newRow("40") << 40.0 << 11;
        QTest::newRow("28 gives 7.84, rounds to 8") << 28.0 << 8;
        QTest::newRow("64") << 64.0 << 18;
        QTest::newRow("100") << 100.0 << 28;
    }

    void avatarDotSize()
    {
        QFETCH(double, size);
        QFETCH(int, dot);
        QCOMPARE(kelo::ui::avatarDotSize(size), dot);
    }

    void avatarCornerRadius_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("radius");

        // A circle's radius is half the size (40 gives 20). Rounded gives 12 whatever the size,
        // and so does any unknown shape name.
        QTest::newRow("circle") << "circle" << 40.0 << 20.0;
        QTest::newRow("squircle") << "squircle" << 50.0 << 16.0;
        QTest::newRow("rounded is the md radius at any size") << "rounded" << 100.0 << 12.0;
        QTest::newRow("unknown shape falls back to rounded") << "blob" << 40.0 << 12.0;
    }

    void avatarCornerRadius()
    {
        QFETCH(QString, shape);
        QFETCH(double, size);
        QFETCH(double, radius);
        QCOMPARE(kelo::ui::avatarCornerRadius(shape, size), radius);
    }

    void lengthCounter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("over");

        // The counter counts UTF-16 code units and is over only when the count exceeds the
        // maximum. A maximum of 0 hides it and leaves the text empty.
        QTest::newRow("13 of 12 is over") << "abcdefghijklm" << 12 << true << "13/12" << true;
        QTest::newRow("exactly the maximum is not over") << "abcdefghijkl" << 12 << true << "12/12" << false;
        QTest::newRow("empty") << "" << 8 << true << "0/8" << false;
        QTest::newRow("an emoji counts two code units") << QStringLiteral("😀") << 1 << true << "2/1" << true;
        QTest::newRow("no maximum, no counter") << "abc" << 0 << false << "" << false;
    }

    void lengthCounter()
    {
        QFETCH(QString, value);
        QFETCH(int, maxLength);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(bool, over);
        const LengthCounter counter = kelo::ui::lengthCounter(value, maxLength);
        QCOMPARE(counter.shown, shown);
        QCOMPARE(counter.text, text);
        QCOMPARE(counter.over, over);
    }

    void alertText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("body");

        // Both parts are trimmed. A blank title moves the message into the headline and leaves the
        // body empty, and a blank message is no body.
        QTest::newRow("title and message") << " Delete? "
                                           << "  It cannot be undone. "
                                           << "Delete?"
                                           << "It cannot be undone.";
        QTest::newRow("blank title: the message is the headline, no body") << "   "
                                                                           << " Network down "
                                                                           << "Network down"
                                                                           << "";
        QTest::newRow("title only") << "Saved"
                                    << ""
                                    << "Saved"
                                    << "";
        QTest::newRow("blank message is no body") << "Saved"
                                                  << " \n "
                                                  << "Saved"
                                                  << "";
        QTest::newRow("both blank") << ""
                                    << ""
                                    << ""
                                    << "";
    }

    void alertText()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, headline);
        QFETCH(QString, body);
        const AlertText text = kelo::ui::alertText(title, message);
        QCOMPARE(text.headline, headline);
        QCOMPARE(text.body, body);
    }

    void iconSetDrawsEveryName()
    {
        const QStringList names = IconSet::names();
        // There must be 35 names, all distinct, each with at least one layer in its outline form.
        // An unknown name gives no layers in either form.
        QCOMPARE(names.size(), 35);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 35);
        for (const QString &name : names) {
            QVERIFY2(!IconSet::layers(name, false).isEmpty(), qPrintable(name));
        }
        QVERIFY(IconSet::layers(QStringLiteral("no-such-icon"), false).isEmpty());
        QVERIFY(IconSet::layers(QStringLiteral("no-such-icon"), true).isEmpty());
    }

    void iconFilledForms()
    {
        using Paint = IconLayer::Paint;
        QStringList withFilled;
        for (const QString &name : IconSet::names()) {
            if (IconSet::hasFilledForm(name)) {
                withFilled.append(name);
            }
        }
        withFilled.sort();
        // Exactly these four names have a filled form. Sorting first keeps the comparison
        // independent of the order names() returns.
        QCOMPARE(withFilled, (QStringList {"home", "message-circle", "shell", "user"}));

        // Collects the paint kind of each layer, in layer order, for one name and form.
        const auto paints = [](const QString &name, bool filled) {
            QList<Paint> list;
            for (const IconLayer &layer : IconSet::layers(name, filled)) {
                list.append(layer.paint);
            }
            return list;
        };
        QVERIFY(paints(QStringLiteral("shell"), true).contains(Paint::SoftFill));
        QVERIFY(paints(QStringLiteral("home"), true).contains(Paint::Fill));
        QVERIFY(paints(QStringLiteral("home"), true).contains(Paint::SurfaceFill)); // the door
        QVERIFY(paints(QStringLiteral("user"), true).contains(Paint::Fill));
        QVERIFY(!paints(QStringLiteral("home"), false).contains(Paint::Fill));
        // A name without a filled form draws its outline when asked for the filled one.
        QCOMPARE(IconSet::layers(QStringLiteral("bell"), true).size(),
            IconSet::layers(QStringLiteral("bell"), false).size());
        // The solid icons fill in the icon's colour; the ticked disc has a surface ring and tick.
        QVERIFY(paints(QStringLiteral("wechat"), false).contains(Paint::Fill));
        QVERIFY(!paints(QStringLiteral("ellipsis"), false).contains(Paint::Stroke));
        // The ticked disc is exactly a fill followed by a surface stroke, in that order.
        QCOMPARE(paints(QStringLiteral("circle-check"), false), (QList<Paint> {Paint::Fill, Paint::SurfaceStroke}));
    }

    void reducedMotionFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("reduced");

        QTest::newRow("1") << QByteArray("1") << true;
        // Surrounding spaces are trimmed and case is ignored; only 1, true and yes turn reduced
        // motion on.
        QTest::newRow("true, any case") << QByteArray(" True ") << true;
        QTest::newRow("yes") << QByteArray("yes") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("anything else") << QByteArray("please") << false;
    }

    void reducedMotionFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, reduced);
        // The variable is saved before the row sets it and restored right after the controller is
        // built and checked, so later rows and tests see the environment as it was.
        const QByteArray saved = qgetenv("KELO_REDUCE_MOTION");
        const bool wasSet = qEnvironmentVariableIsSet("KELO_REDUCE_MOTION");
        qputenv("KELO_REDUCE_MOTION", value);
        ReducedMotionController controller;
        QCOMPARE(controller.reducedMotion(), reduced);
        if (wasSet) {
            qputenv("KELO_REDUCE_MOTION", saved);
        } else {
            qunsetenv("KELO_REDUCE_MOTION");
        }

        QSignalSpy changed(&controller, &ReducedMotionController::reducedMotionChanged);
        // Setting the same value twice emits one change, because a set that changes nothing stays
        // silent.
        controller.setReducedMotion(!reduced);
        controller.setReducedMotion(!reduced);
        QCOMPARE(changed.size(), 1);
    }

    void reducedMotionFromPortal_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("understood");
        QTest::addColumn<bool>("reduced");

        const auto wrap = [](const QVariant &v) { return QVariant::fromValue(QDBusVariant(v)); };
        // The portal value may be a bare bool or a bool wrapped in a QDBusVariant once or twice.
        // It says whether animations are on, so false means reduced. A non-boolean or missing
        // value is not understood and reads as not reduced.
        QTest::newRow("animations off") << QVariant(false) << true << true;
        QTest::newRow("animations on, in a variant") << wrap(true) << true << false;
        QTest::newRow("animations off, wrapped twice") << wrap(wrap(false)) << true << true;
        QTest::newRow("not a boolean") << wrap(QStringLiteral("off")) << false << false;
        QTest::newRow("nothing") << QVariant() << false << false;
    }

    void reducedMotionFromPortal()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, understood);
        QFETCH(bool, reduced);
        // read starts opposite to the expected flag, so the comparison proves the function wrote
        // it.
        bool read = !understood;
        QCOMPARE(ReducedMotionController::reducedFromPortalValue(value, &read), reduced);
        QCOMPARE(read, understood);
    }

    void easings()
    {
        // Every curve starts at 0 and ends at 1; the spring overshoots on the way.
        using Fn = double (*)(double);
        // All five curves must map 0 to 0 and 1 to 1 exactly.
        const QList<Fn> curves = {
            &Easings::easeContent, &Easings::easeMascot, &Easings::easeOut, &Easings::easeSpring, &Easings::easeInOut};
        for (Fn curve : curves) {
            QCOMPARE(curve(0.0), 0.0);
            QCOMPARE(curve(1.0), 1.0);
        }
        double peak = 0;
        // Sampling 101 points from 0 to 1 finds the spring's peak; a peak above 1.01 shows the
        // curve overshoots.
        for (int i = 0; i <= 100; ++i) {
            peak = std::max(peak, Easings::easeSpring(i / 100.0));
        }
        QVERIFY2(peak > 1.01, qPrintable(QString::number(peak)));
        // Ease-out is ahead of linear early on; ease-in-out is behind it before the middle.
        QVERIFY(Easings::easeOut(0.25) > 0.5);
        QVERIFY(Easings::easeInOut(0.25) < 0.25);
        // Ease-in-out passes within 0.01 of the middle at t = 0.5.
        QVERIFY(qAbs(Easings::easeInOut(0.5) - 0.5) < 0.01);
    }
};

// No GUI application is needed: everything here is computed, and icons are checked as layer lists
// rather than drawn.
QTEST_GUILESS_MAIN(TestKitRules)
#include "tst_kitrules.moc"
