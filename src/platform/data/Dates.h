// Dates and times: the backend's match dates, local time, and the culture's display forms.
//
//   SetTimeZone("America/Sao_Paulo");       // tests pin both settings; the app keeps the system's
//   SetCurrentCulture("pt-BR");
//   auto when = ParseMatchDate("05/03/2024 14:07:09");   // day first, local time
//   FormatGeneralDateTime(*when);           // "05/03/2024, 14:07:09"
//   TimeStampNow();                         // "05-03-2024-14-07-09"
//
// The settings are process-wide and guarded, so any thread may read them; the app sets them once
// at start-up (or never, keeping the environment's culture and the system's time zone).
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// An instant, in milliseconds since 1970-01-01T00:00:00Z. A default-constructed value is "no date"
// and is distinct from every real instant, the epoch included.
class DateTime {
public:
    constexpr DateTime() = default;

    static constexpr DateTime FromUnixMillis(std::int64_t millis) { return DateTime(millis); }

    constexpr bool IsSet() const { return set; }
    constexpr explicit operator bool() const { return set; }
    // 0 for "no date".
    constexpr std::int64_t UnixMillis() const { return millis; }

    friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    constexpr explicit DateTime(std::int64_t unixMillis) : millis(unixMillis), set(true) {}

    std::int64_t millis = 0;
    bool set = false;
};

// How a date written without a zone or offset is placed in time.
enum class ZonelessAs { Local, Utc };

// Reads a match date the way the backend writes it. Accepted, with surrounding spaces:
//  - day first with the culture "pt-BR": "5/3/2024", "05/03/2024 14:07", "05/03/2024 14:07:09"
//    (also with ", " before the time, the form FormatGeneralDateTime gives for pt-BR);
//  - ISO 8601: "2024-03-05", "2024-03-05T14:07:09" or with a space instead of the T, optional
//    fractional seconds (".5", ",123"), and "Z", "+02:00", "-0300" or "+02" after a time.
// Years have four digits. Impossible dates and times (31/04, 29/02 outside leap years, 24:00)
// and any trailing text fail. A local time that a clock change skips is moved forward by the
// change, one that it repeats takes the later instant.
std::optional<DateTime> ParseMatchDate(std::string_view text,
                                       ZonelessAs zoneless = ZonelessAs::Local);

// The culture for display, as a BCP 47 tag ("pt-BR", "en-US"; "pt_BR" is taken too). Starts as
// the environment's (LANG / LC_ALL); an empty tag goes back to it. A malformed tag returns false
// and changes nothing; a well-formed tag of an unknown culture falls back to ICU's root forms.
bool SetCurrentCulture(std::string_view tag);
std::string CurrentCulture();

// The time zone for local time, as an IANA id ("America/Sao_Paulo", "UTC"). Starts as the
// system's (TZ, /etc/localtime); an empty id goes back to it. An unknown id returns false and
// changes nothing.
bool SetTimeZone(std::string_view id);
std::string CurrentTimeZone();

// The culture's general date and time (short date, then the time with seconds) in local time:
// "05/03/2024, 14:07:09" in pt-BR, "3/5/24, 2:07:09 PM" in en-US (ICU's spacing). "No date"
// gives an empty text. A malformed culture tag uses the current culture.
std::string FormatGeneralDateTime(DateTime when);
std::string FormatGeneralDateTime(DateTime when, std::string_view culture);

// Local time with an ICU pattern ("yyyy-MM-dd", "HH:mm"), Gregorian calendar and ASCII digits
// whatever the culture, so the text is safe in URLs and file names. "No date" gives "".
std::string FormatLocal(DateTime when, std::string_view pattern);

// The current instant: the system clock, or the function given to SetNowForTests.
DateTime Now();
// Replaces the clock for tests; an empty function restores the system clock.
void SetNowForTests(std::function<DateTime()> now);

// Today's local date, "yyyy-MM-dd".
std::string TodayLocal();
// Local date and time as "dd-MM-yyyy-HH-mm-ss", used in saved file names.
std::string TimeStamp(DateTime when);
std::string TimeStampNow();
