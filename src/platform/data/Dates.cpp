/*
 * Turns date text into instants and instants back into text, using ICU for zones and cultures.
 * Parsing trims the text, lets a Scanner fill DateFields in one of two forms, checks the fields,
 * then moves the wall time to UTC by the written offset, by none, or by the zone's. Zone, culture,
 * test clock and one cached format sit in a Settings slot of the current RunContext, and its mutex
 * is held wherever they are touched. The setters drop the cached format when the zone or culture
 * changes.
 */
#include "platform/data/Dates.h"

#include <unicode/basictz.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/engine/RunContext.h"

namespace {

namespace chrono = std::chrono;

// A civil date from fields already in range; ok() tells whether the day exists in its month.
constexpr chrono::year_month_day CivilDate(int year, int month, int day) {
    return chrono::year{year} / chrono::month{static_cast<unsigned>(month)} /
           chrono::day{static_cast<unsigned>(day)};
}

// ---- Settings of the run ------------------------------------------------------------------------

struct Settings {
    // Guards all the fields below. It is not recursive, so code that holds it must not call the
    // public functions here, which lock it themselves.
    std::mutex mutex;
    std::optional<icu::Locale> culture;   // unset: ICU's default, which follows the environment
    std::unique_ptr<icu::TimeZone> zone;  // unset: the system's, detected on first use
    std::function<DateTime()> now;
    // The general form of the last culture asked for, rebuilt when the culture or zone changes.
    std::unique_ptr<icu::DateFormat> generalFormat;
    // The ICU locale name generalFormat was built for; it means something only while generalFormat
    // is set. The zone is not part of this key.
    std::string generalFormatCulture;
};

Settings& TheSettings() {
    return RunContext::Current().Slot<Settings>();
}

// Callers hold the mutex.
const icu::TimeZone& ZoneLocked(Settings& s) {
    // Detection runs once and its result is kept until SetTimeZone clears it. The GMT object
    // belongs to ICU, so the fallback stores a clone that the unique_ptr may delete. The reference
    // returned is good only while the caller keeps the lock, since SetTimeZone replaces the
    // object.
    if (!s.zone) {
        s.zone.reset(icu::TimeZone::detectHostTimeZone());
        if (!s.zone) {
            s.zone.reset(icu::TimeZone::getGMT()->clone());
        }
    }
    return *s.zone;
}

const icu::Locale& CultureLocked(Settings& s) {
    return s.culture ? *s.culture : icu::Locale::getDefault();
}

// Gives nullopt for an empty tag as well as a malformed one. SetCurrentCulture tests for empty
// first because there it means a reset; FormatGeneralDateTime treats both alike.
std::optional<icu::Locale> LocaleFromTag(std::string_view tag) {
    if (tag.empty()) {
        return std::nullopt;
    }
    std::string bcp47(tag);
    for (char& c : bcp47) {
        if (c == '_') {
            c = '-';
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(bcp47, status);
    if (U_FAILURE(status) || locale.isBogus()) {
        return std::nullopt;
    }
    return locale;
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Offset of local time from UTC for a local wall time given as if it were UTC.
std::int64_t OffsetAtLocal(const icu::TimeZone& zone, std::int64_t wallMillis) {
    std::int32_t raw = 0;
    std::int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone)) {
        // Skipped wall times take the offset from before the change (so they move forward),
        // repeated ones the offset from after it (the later instant).
        basic->getOffsetFromLocal(static_cast<UDate>(wallMillis), UCAL_TZ_LOCAL_FORMER,
                                  UCAL_TZ_LOCAL_LATTER, raw, dst, status);
    } else {
        zone.getOffset(static_cast<UDate>(wallMillis), true, raw, dst, status);
    }
    // Both parts are milliseconds: a zone three hours behind UTC without summer time gives
    // -10800000. If ICU fails, the wall time is taken as UTC.
    return U_FAILURE(status) ? 0 : std::int64_t{raw} + dst;
}

// ---- Match date scanner ------------------------------------------------------------------------

struct DateFields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millis = 0;
    bool hasZone = false;
    int offsetMinutes = 0;  // east of UTC
};

// A cursor over the text that only moves forward. A failed read may leave it part of the way
// through a number, so callers give up the whole parse instead of trying another form from there.
// Values are stored only on success.
class Scanner {
public:
    explicit Scanner(std::string_view theText) : text(theText) {}

    bool AtEnd() const { return pos == text.size(); }
    bool Peek(char c) const { return pos < text.size() && text[pos] == c; }

    bool Take(char c) {
        if (!Peek(c)) {
            return false;
        }
        ++pos;
        return true;
    }

    // Between minCount and maxCount digits, and no digit right after them.
    bool Number(int minCount, int maxCount, int& value) {
        int count = 0;
        int result = 0;
        while (pos < text.size() && IsDigit(text[pos])) {
            // Stops at the first digit too many, so "123" read with a maximum of 2 fails instead
            // of giving 12. The maximum also bounds the result; callers ask for at most 4 digits,
            // far from overflowing an int.
            if (++count > maxCount) {
                return false;
            }
            result = result * 10 + (text[pos] - '0');
            ++pos;
        }
        if (count < minCount) {
            return false;
        }
        value = result;
        return true;
    }

    // Exactly count digits, whatever follows.
    bool Exactly(int count, int& value) {
        // Unlike Number, this can split a run of digits: "0300" gives 03 to the first call and 00
        // to the second.
        int result = 0;
        for (int i = 0; i < count; ++i, ++pos) {
            if (pos >= text.size() || !IsDigit(text[pos])) {
                return false;
            }
            result = result * 10 + (text[pos] - '0');
        }
        value = result;
        return true;
    }

    // Fractional seconds after the separator: at least one digit, at most nine, kept to millis.
    bool Fraction(int& millis) {
        int count = 0;
        int result = 0;
        while (pos < text.size() && IsDigit(text[pos])) {
            if (++count > 9) {
                return false;
            }
            // Digits after the third are checked and skipped, so the value is cut, not rounded:
            // "1239" gives 123.
            if (count <= 3) {
                result = result * 10 + (text[pos] - '0');
            }
            ++pos;
        }
        if (count == 0) {
            return false;
        }
        // Scales short fractions up to thousandths: "5" becomes 500 and "25" becomes 250.
        for (int i = count; i < 3; ++i) {
            result *= 10;
        }
        millis = result;
        return true;
    }

    // Looks at the start of the text whatever the position, and consumes nothing. Four digits and
    // a dash cannot begin a day-first date, whose day has at most two digits, so this alone
    // chooses the form.
    bool StartsWithIsoYear() const {
        return text.size() >= 5 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2]) &&
               IsDigit(text[3]) && text[4] == '-';
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text;
    std::size_t pos = 0;
};

// "HH:mm", "HH:mm:ss", with fractional seconds when allowFraction.
bool ScanTime(Scanner& in, DateFields& f, int minHourDigits, bool allowFraction) {
    if (!in.Number(minHourDigits, 2, f.hour) || !in.Take(':') || !in.Number(2, 2, f.minute)) {
        return false;
    }
    if (in.Take(':')) {
        if (!in.Number(2, 2, f.second)) {
            return false;
        }
        // A fraction is taken only after seconds: "14:07.5" leaves ".5" unread, and the parse then
        // fails on the leftover text.
        if (allowFraction && (in.Take('.') || in.Take(','))) {
            return in.Fraction(f.millis);
        }
    }
    return true;
}

// "Z", "+HH:mm", "+HHmm", "+HH" (or "-").
bool ScanZone(Scanner& in, DateFields& f) {
    if (in.Take('Z') || in.Take('z')) {
        f.hasZone = true;
        return true;
    }
    int sign = 0;
    if (in.Take('+')) {
        sign = 1;
    } else if (in.Take('-')) {
        sign = -1;
    } else {
        // Not an error: hasZone stays false and ParseMatchDate applies the caller's ZonelessAs.
        return true;  // no zone
    }
    int hours = 0;
    int minutes = 0;
    if (!in.Exactly(2, hours)) {
        return false;
    }
    if (in.Take(':')) {
        if (!in.Exactly(2, minutes)) {
            return false;
        }
    } else if (!in.AtEnd() && !in.Exactly(2, minutes)) {
        return false;
    }
    if (hours > 18 || minutes > 59) {
        return false;
    }
    f.hasZone = true;
    // The sign covers hours and minutes together: "-0330" gives -(3 * 60 + 30) = -210.
    f.offsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

bool ScanIso(Scanner& in, DateFields& f) {
    if (!in.Number(4, 4, f.year) || !in.Take('-') || !in.Number(2, 2, f.month) || !in.Take('-') ||
        !in.Number(2, 2, f.day)) {
        return false;
    }
    // A date alone means midnight, since the time fields start at 0. A zone is read only after a
    // time.
    if (in.AtEnd()) {
        return true;
    }
    if (!in.Take('T') && !in.Take('t') && !in.Take(' ')) {
        return false;
    }
    return ScanTime(in, f, 2, true) && ScanZone(in, f);
}

// pt-BR numeric form: day, month, year.
bool ScanDayFirst(Scanner& in, DateFields& f) {
    if (!in.Number(1, 2, f.day) || !in.Take('/') || !in.Number(1, 2, f.month) || !in.Take('/') ||
        !in.Number(4, 4, f.year)) {
        return false;
    }
    if (in.AtEnd()) {
        return true;
    }
    // The comma is optional, so its result is ignored; at least one space is still required, and
    // further ones are skipped.
    in.Take(',');
    if (!in.Take(' ')) {
        return false;
    }
    while (in.Take(' ')) {
    }
    return ScanTime(in, f, 1, false);
}

// The ranges are tested before CivilDate, which expects them; its ok() then rejects days such as
// 31/04. The time fields need no lower bound because the scanner never yields a negative number.
bool FieldsAreValid(const DateFields& f) {
    return f.year >= 1 && f.year <= 9999 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= 31 && CivilDate(f.year, f.month, f.day).ok() && f.hour <= 23 &&
           f.minute <= 59 && f.second <= 59;
}

std::string_view TrimSpaces(std::string_view text) {
    constexpr std::string_view kSpaces = " \t\r\n";
    const auto first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<DateTime> ParseMatchDate(std::string_view text, ZonelessAs zoneless) {
    text = TrimSpaces(text);
    Scanner in(text);
    DateFields f;
    const bool scanned = in.StartsWithIsoYear() ? ScanIso(in, f) : ScanDayFirst(in, f);
    // The scan functions stop after what they recognise, so AtEnd is what turns trailing text into
    // a failure.
    if (!scanned || !in.AtEnd() || !FieldsAreValid(f)) {
        return std::nullopt;
    }
    // The wall time is counted as if it were UTC; each branch below corrects it by its own offset.
    const auto wallTime = chrono::sys_days{CivilDate(f.year, f.month, f.day)} +
                          chrono::hours{f.hour} + chrono::minutes{f.minute} +
                          chrono::seconds{f.second} + chrono::milliseconds{f.millis};
    const std::int64_t wall =
        chrono::duration_cast<chrono::milliseconds>(wallTime.time_since_epoch()).count();
    if (f.hasZone) {
        // East of UTC is ahead, so the offset is subtracted: 14:07 at +02:00 becomes 12:07 UTC.
        return DateTime::FromUnixMillis(wall - std::int64_t{f.offsetMinutes} * 60'000);
    }
    if (zoneless == ZonelessAs::Utc) {
        return DateTime::FromUnixMillis(wall);
    }
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    return DateTime::FromUnixMillis(wall - OffsetAtLocal(ZoneLocked(s), wall));
}

bool SetCurrentCulture(std::string_view tag) {
    std::optional<icu::Locale> locale;
    if (!tag.empty()) {
        locale = LocaleFromTag(tag);
        if (!locale) {
            return false;
        }
    }
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    // For an empty tag this stores an unset optional, which brings back ICU's default locale.
    s.culture = std::move(locale);
    s.generalFormat.reset();
    return true;
}

std::string CurrentCulture() {
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = CultureLocked(s).toLanguageTag<std::string>(status);
    return U_FAILURE(status) ? std::string() : tag;
}

bool SetTimeZone(std::string_view id) {
    std::unique_ptr<icu::TimeZone> zone;
    if (!id.empty()) {
        const auto unicodeId = icu::UnicodeString::fromUTF8(
            icu::StringPiece(id.data(), static_cast<int32_t>(id.size())));
        zone.reset(icu::TimeZone::createTimeZone(unicodeId));
        // ICU answers an unknown id with a zone named "Etc/Unknown" rather than an error.
        icu::UnicodeString resolved;
        if (!zone || zone->getID(resolved) == UNICODE_STRING_SIMPLE(UCAL_UNKNOWN_ZONE_ID)) {
            return false;
        }
    }
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    // A null zone, from an empty id, makes ZoneLocked detect the system's zone again at the next
    // use.
    s.zone = std::move(zone);
    // The format keeps its own copy of the zone and its key names only the culture, so without
    // this reset it would go on printing times of the old zone.
    s.generalFormat.reset();
    return true;
}

std::string CurrentTimeZone() {
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    icu::UnicodeString id;
    ZoneLocked(s).getID(id);
    return ToUtf8(id);
}

std::string FormatGeneralDateTime(DateTime when) {
    return FormatGeneralDateTime(when, {});
}

std::string FormatGeneralDateTime(DateTime when, std::string_view culture) {
    if (!when) {
        return {};
    }
    Settings& s = TheSettings();
    // Held until the text is made: the cached format is shared, and an ICU format object must not
    // be used by two threads at once.
    std::lock_guard lock(s.mutex);
    std::optional<icu::Locale> locale = LocaleFromTag(culture);
    if (!locale) {
        locale = CultureLocked(s);
    }
    const std::string key = locale->getName();
    // One format is kept, so calls that alternate between two cultures rebuild it each time.
    if (!s.generalFormat || s.generalFormatCulture != key) {
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kShort, icu::DateFormat::kMedium, *locale));
        if (!format) {
            return {};
        }
        format->setTimeZone(ZoneLocked(s));
        s.generalFormat = std::move(format);
        s.generalFormatCulture = key;
    }
    icu::UnicodeString text;
    s.generalFormat->format(static_cast<UDate>(when.UnixMillis()), text);
    return ToUtf8(text);
}

std::string FormatLocal(DateTime when, std::string_view pattern) {
    if (!when) {
        return {};
    }
    const auto unicodePattern = icu::UnicodeString::fromUTF8(
        icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    UErrorCode status = U_ZERO_ERROR;
    // The root locale writes ASCII digits with the Gregorian calendar.
    icu::SimpleDateFormat format(unicodePattern, icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) {
        return {};
    }
    {
        // The lock covers only the copying of the zone; this format is local to the call, so
        // formatting needs no lock.
        Settings& s = TheSettings();
        std::lock_guard lock(s.mutex);
        format.setTimeZone(ZoneLocked(s));
    }
    icu::UnicodeString text;
    format.format(static_cast<UDate>(when.UnixMillis()), text);
    return ToUtf8(text);
}

DateTime Now() {
    // The function is copied under the lock and called after it is released, so a test clock may
    // itself use the functions here without a deadlock.
    std::function<DateTime()> now;
    {
        Settings& s = TheSettings();
        std::lock_guard lock(s.mutex);
        now = s.now;
    }
    if (now) {
        return now();
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::FromUnixMillis(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

void SetNowForTests(std::function<DateTime()> now) {
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    s.now = std::move(now);
}

std::string TodayLocal() {
    return FormatLocal(Now(), "yyyy-MM-dd");
}

std::string TimeStamp(DateTime when) {
    return FormatLocal(when, "dd-MM-yyyy-HH-mm-ss");
}

std::string TimeStampNow() {
    return TimeStamp(Now());
}
