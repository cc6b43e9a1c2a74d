#pragma once
#include <string_view>

namespace zarvel::ufo::detail {

// Whether a <date> element's text is a date as fontTools' plistlib reads it: a UTC time in ISO
// 8601 from the year to at least the day ("2021-05-06Z", "2021-05-06T07:08:09Z"), of a day the
// calendar has, from the text's first character; what follows the "Z" is not looked at.
bool is_plist_date(std::string_view text);

}  // namespace zarvel::ufo::detail
