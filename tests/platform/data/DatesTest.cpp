/*
 * Checks how match dates are parsed into instants and how instants are written out again as local
 * text. Expected instants are built by Utc through the C library and compared with what
 * ParseMatchDate returns. Parsing and formatting both read the current time zone, and formatting
 * also the current culture. The fixture therefore pins both before each of its tests, and a test
 * that needs others sets them before the call it checks. The tests of today's date and of time
 * stamps also replace the clock.
 */
#include "platform/data/Dates.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "support/FreshRunContext.h"

namespace {

// The expected instants come from the C library, not from the code under test.
DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millis = 0) {
    std::tm tm{};
    // The C library counts years from 1900 and months from 0, so March 2024 is stored as 124 and
    // 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC whatever the machine's zone, which mktime would not. The
    // widening comes before the multiplication so that the milliseconds are computed in 64 bits.
    // Times before 1970 come out negative: 1969-12-31 23:59:59 is -1000.
    return DateTime::FromUnixMillis(static_cast<std::int64_t>(timegm(&tm)) * 1000 + millis);
}

// Turns both outcomes into text, so one comparison covers them and a failure prints something
// readable. An unset DateTime would show as 0, the same as the epoch.
std::string Show(std::optional<DateTime> when) {
    return when ? std::to_string(when->UnixMillis()) : "rejected";
}

// Pins the settings in a run context of the test's own.
class DatesTest : public ::testing::Test, public FreshRunContext {
protected:
    // This is done in SetUp because gtest's ASSERT macros return from the function and so cannot
    // be used in a constructor. A failure here also keeps the test body from running with the
    // wrong zone or culture.
    void SetUp() override {
        ASSERT_TRUE(SetTimeZone("America/Sao_Paulo"));
        ASSERT_TRUE(SetCurrentCulture("pt-BR"));
    }
};

// An unset value and the epoch both report 0 milliseconds, so code has to ask IsSet to tell them
// apart, and equality must take it into account. Negative values are ordinary dates before 1970.
TEST(DateTimeValue, DefaultIsNoDateAndDiffersFromTheEpoch) {
    constexpr DateTime none;
    EXPECT_FALSE(none.IsSet());
    EXPECT_FALSE(none);
    EXPECT_EQ(none.UnixMillis(), 0);
    constexpr DateTime epoch = DateTime::FromUnixMillis(0);
    EXPECT_TRUE(epoch.IsSet());
    EXPECT_NE(none, epoch);
    EXPECT_LT(DateTime::FromUnixMillis(-1), epoch);
}

// Local times gain three hours on the way to UTC, so 14:07:09 becomes 17:07:09, and a date alone
// means local midnight, 03:00 UTC. In January 2018 it is two hours: 12:00 becomes 14:00. The
// skipped 00:30 is read with the offset before the jump and gives 03:30 UTC. A written offset is
// subtracted: 14:07 at +05 is 09:07 UTC. Fractions are cut to milliseconds, so .123456789 keeps
// 123.
TEST_F(DatesTest, AcceptedForms) {
    // Sao Paulo: UTC-3 in 2024; UTC-2 during the summer time it kept until 2019.
    const struct {
        const char* text;
        DateTime expected;
    } cases[] = {
        {"05/03/2024 14:07:09", Utc(2024, 3, 5, 17, 7, 9)},
        {"05/03/2024 14:07", Utc(2024, 3, 5, 17, 7)},
        {"05/03/2024", Utc(2024, 3, 5, 3)},
        {"5/3/2024 9:07", Utc(2024, 3, 5, 12, 7)},
        {"05/03/2024, 14:07:09", Utc(2024, 3, 5, 17, 7, 9)},
        {"  05/03/2024 14:07:09 \n", Utc(2024, 3, 5, 17, 7, 9)},
        {"05/03/2024  14:07:09", Utc(2024, 3, 5, 17, 7, 9)},
        {"29/02/2024 00:00", Utc(2024, 2, 29, 3)},
        {"31/12/2023 23:59:59", Utc(2024, 1, 1, 2, 59, 59)},
        {"15/01/2018 12:00", Utc(2018, 1, 15, 14)},
        // 04/11/2018 00:00-00:59 never happened there: the clock jumped to 01:00.
        {"04/11/2018 00:30", Utc(2018, 11, 4, 3, 30)},
        // 16/02/2019 23:00-23:59 happened twice; the later one is standard time.
        {"16/02/2019 23:30", Utc(2019, 2, 17, 2, 30)},
        {"2024-03-05T14:07:09", Utc(2024, 3, 5, 17, 7, 9)},
        {"2024-03-05 14:07:09", Utc(2024, 3, 5, 17, 7, 9)},
        {"2024-03-05T14:07", Utc(2024, 3, 5, 17, 7)},
        {"2024-03-05", Utc(2024, 3, 5, 3)},
        {"2024-03-05T14:07:09Z", Utc(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05T14:07:09.5Z", Utc(2024, 3, 5, 14, 7, 9, 500)},
        {"2024-03-05T14:07:09,25Z", Utc(2024, 3, 5, 14, 7, 9, 250)},
        {"2024-03-05T14:07:09.123456789+02:00", Utc(2024, 3, 5, 12, 7, 9, 123)},
        {"2024-03-05T14:07:09.123", Utc(2024, 3, 5, 17, 7, 9, 123)},
        {"2024-03-05T14:07:09-0300", Utc(2024, 3, 5, 17, 7, 9)},
        {"2024-03-05T14:07+05", Utc(2024, 3, 5, 9, 7)},
        {"2024-03-05T01:00:00+05:30", Utc(2024, 3, 4, 19, 30)},
        {"1969-12-31T23:59:59Z", Utc(1969, 12, 31, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Show(ParseMatchDate(c.text)), Show(c.expected));
    }
}

// The slash form is day first, and 05/13 is refused, not read the other way round. It takes one or
// two digits for day and month but needs four for the year, and has no fraction or zone. The
// year-first form needs two-digit months and days, and its fraction may have nine digits but not
// ten. Days must exist in their month, so 29 February fails in 2023. Hour 24, second 60 and
// trailing text are refused in either form.
TEST_F(DatesTest, RejectedForms) {
    const char* cases[] = {
        "",
        "   ",
        "hello",
        "05/03/2024 14:07:09xyz",
        "05/03/2024x",
        "2024-03-05T14:07:09Zx",
        "32/01/2024",
        "05/13/2024",
        "32/13/2024",
        "00/03/2024",
        "05/00/2024",
        "29/02/2023",
        "31/04/2024",
        "2023-02-29",
        "0000-01-01",
        "05/03/24",
        "05/03/02024",
        "123/03/2024",
        "05-03-2024",
        "2024/03/05",
        "2024-3-5",
        "05/03/2024 24:00",
        "05/03/2024 14:60",
        "05/03/2024 14:07:60",
        "05/03/2024 14",
        "05/03/2024 14:7",
        "05/03/2024 14:07:09.5",
        "05/03/2024 14:07:09Z",
        "05/03/2024T14:07",
        "05/03/2024,14:07",
        "2024-03-05T",
        "2024-03-05Z",
        "2024-03-05T14:07:09.",
        "2024-03-05T14:07:09+25:00",
        "2024-03-05T14:07:09+02:60",
        "2024-03-05T14:07:09+2",
        "2024-03-05T14:07:09.1234567890Z",
        "2024-03-05 T14:07",
        "-5/03/2024",
        "+2024-03-05",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Show(ParseMatchDate(text)), "rejected");
    }
}

// With ZonelessAs::Utc the written time is kept as it is, without the three hours of Sao Paulo.
TEST_F(DatesTest, ZonelessFormsFollowTheChoiceAndTheZone) {
    EXPECT_EQ(ParseMatchDate("05/03/2024 14:07:09", ZonelessAs::Utc), Utc(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(ParseMatchDate("2024-03-05", ZonelessAs::Utc), Utc(2024, 3, 5));
    // An explicit zone wins over the choice.
    EXPECT_EQ(ParseMatchDate("2024-03-05T14:07:09+01:00", ZonelessAs::Utc),
              Utc(2024, 3, 5, 13, 7, 9));

    ASSERT_TRUE(SetTimeZone("Asia/Tokyo"));
    // Tokyo is nine hours ahead, so 14:07:09 there is 05:07:09 UTC. The next line has its own zone
    // and does not move.
    EXPECT_EQ(ParseMatchDate("05/03/2024 14:07:09"), Utc(2024, 3, 5, 5, 7, 9));
    EXPECT_EQ(ParseMatchDate("2024-03-05T14:07:09Z"), Utc(2024, 3, 5, 14, 7, 9));
}

// A refused value must leave the earlier setting in place, which is why each group of failures is
// followed by a read of the current value.
TEST_F(DatesTest, Settings) {
    EXPECT_EQ(CurrentTimeZone(), "America/Sao_Paulo");
    EXPECT_EQ(CurrentCulture(), "pt-BR");

    EXPECT_FALSE(SetTimeZone("Not/AZone"));
    // This is the Unicode name for a zone that could not be determined, so it is refused although
    // it is shaped like a real one.
    EXPECT_FALSE(SetTimeZone("Etc/Unknown"));
    EXPECT_EQ(CurrentTimeZone(), "America/Sao_Paulo");
    EXPECT_TRUE(SetTimeZone("UTC"));
    EXPECT_EQ(CurrentTimeZone(), "UTC");

    EXPECT_FALSE(SetCurrentCulture("not a culture!"));
    EXPECT_FALSE(SetCurrentCulture("-"));
    EXPECT_EQ(CurrentCulture(), "pt-BR");
    // The underscore form is accepted but reported back with a hyphen.
    EXPECT_TRUE(SetCurrentCulture("en_US"));
    EXPECT_EQ(CurrentCulture(), "en-US");

    // Empty goes back to the environment's / the system's value.
    EXPECT_TRUE(SetTimeZone(""));
    // The value depends on the machine running the test, so only its presence can be checked.
    EXPECT_FALSE(CurrentTimeZone().empty());
    EXPECT_TRUE(SetCurrentCulture(""));
    EXPECT_FALSE(CurrentCulture().empty());
}

// The text is compared byte for byte, including the narrow no-break space (U+202F) that en-US puts
// before PM. An ordinary space there would not match.
TEST_F(DatesTest, GeneralFormInPinnedCultures) {
    const DateTime when = Utc(2024, 3, 5, 17, 7, 9);  // 14:07:09 in Sao Paulo
    const struct {
        const char* culture;
        const char* expected;
    } cases[] = {
        {"pt-BR", "05/03/2024, 14:07:09"},    {"pt_BR", "05/03/2024, 14:07:09"},
        {"en-US", "3/5/24, 2:07:09\u202fPM"}, {"de-DE", "05.03.24, 14:07:09"},
        {"en-GB", "05/03/2024, 14:07:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.culture);
        EXPECT_EQ(FormatGeneralDateTime(when, c.culture), c.expected);
    }

    // Without a culture, or with a malformed one, the current culture is used.
    EXPECT_EQ(FormatGeneralDateTime(when), "05/03/2024, 14:07:09");
    // A malformed culture falls back to the current one, pt-BR here, and does not make the call
    // fail or return nothing.
    EXPECT_EQ(FormatGeneralDateTime(when, "!!"), "05/03/2024, 14:07:09");
    ASSERT_TRUE(SetCurrentCulture("en-US"));
    EXPECT_EQ(FormatGeneralDateTime(when), "3/5/24, 2:07:09\u202fPM");

    // Local time follows the zone setting, also for a format made before the change.
    ASSERT_TRUE(SetTimeZone("Asia/Tokyo"));
    // 17:07:09 UTC plus nine hours is 02:07:09 on the 6th, so the date changes along with the
    // time. The loop above already formatted with pt-BR under the old zone.
    EXPECT_EQ(FormatGeneralDateTime(when, "pt-BR"), "06/03/2024, 02:07:09");

    // An unset date gives empty text, not the date of the epoch.
    EXPECT_EQ(FormatGeneralDateTime(DateTime{}, "pt-BR"), "");
}

TEST_F(DatesTest, ParsedDateShowsAsWritten) {
    const auto when = ParseMatchDate("05/03/2024 14:07:09");
    ASSERT_TRUE(when);
    // This works because the parser accepts the comma that pt-BR puts between date and time. The
    // culture has to be a day-first one, and the instant has whole seconds, so nothing is lost on
    // the way through text.
    EXPECT_EQ(ParseMatchDate(FormatGeneralDateTime(*when, "pt-BR")), when);
}

TEST_F(DatesTest, TodayAndTimeStampUseLocalTimeOfTheInjectedNow) {
    // 02:30 UTC on the 6th is still the 5th in Sao Paulo.
    SetNowForTests([] { return Utc(2024, 3, 6, 2, 30, 0, 999); });
    // The milliseconds survive in Now but are cut from the stamp below, which reads 23-30-00 and
    // is not rounded up.
    EXPECT_EQ(Now(), Utc(2024, 3, 6, 2, 30, 0, 999));
    EXPECT_EQ(TodayLocal(), "2024-03-05");
    EXPECT_EQ(TimeStampNow(), "05-03-2024-23-30-00");
    EXPECT_EQ(TimeStamp(Utc(2024, 3, 5, 17, 7, 9)), "05-03-2024-14-07-09");

    ASSERT_TRUE(SetTimeZone("Asia/Tokyo"));
    // The same instant is 11:30 on the 6th in Tokyo, so only the zone has changed the day.
    EXPECT_EQ(TodayLocal(), "2024-03-06");

    // Digits and calendar stay ASCII and Gregorian whatever the culture.
    ASSERT_TRUE(SetCurrentCulture("ar-EG"));
    // Arabic locales may write their own digits and the Thai one counts Buddhist years, where 2024
    // is 2567. Neither may show up in stamps or in TodayLocal.
    EXPECT_EQ(TimeStampNow(), "06-03-2024-11-30-00");
    ASSERT_TRUE(SetCurrentCulture("th-TH"));
    EXPECT_EQ(TodayLocal(), "2024-03-06");
    EXPECT_EQ(FormatLocal(Now(), "HH:mm"), "11:30");
    EXPECT_EQ(TimeStamp(DateTime{}), "");

    // An empty function ends the use of the injected clock.
    SetNowForTests({});
    const DateTime real = Now();
    EXPECT_GT(real, Utc(2024, 1, 1));
}

}  // namespace
