// The little JSON the tools print: escaped strings and numbers that read
// back as the same double.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace vk::json {

inline std::string texto(std::string_view s)
{
    std::string saida = "\"";
    for (const char c : s) {
        switch (c) {
        case '"': saida += "\\\""; break;
        case '\\': saida += "\\\\"; break;
        case '\n': saida += "\\n"; break;
        case '\r': saida += "\\r"; break;
        case '\t': saida += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", static_cast<unsigned char>(c));
                saida += b;
            } else {
                saida += c;
            }
        }
    }
    return saida + "\"";
}

// JSON has no NaN or infinity, so those become null.
inline std::string numero(double v)
{
    if (!std::isfinite(v)) return "null";
    char b[32];
    // to_chars with no format gives the shortest text that reads back as the same double; r.ptr
    // marks where it ends, since nothing is null-terminated.
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

}  // namespace vk::json
