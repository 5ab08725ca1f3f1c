/*
 * Converts GenApi enumeration values to and from their text names through one table built from an
 * included list, and defines the FromString and ToString members of each listed enumeration class.
 * Each table row pairs an enumeration's name, an integer value and a text, and both lookups scan
 * it linearly, matching the enumeration name as well as the value or text. FromString returns
 * false for unknown text. ToString throws Exception with CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT
 * for a value with no row, and both throw on a null target pointer.
 */
#include <Corvantis/Corvantis.h>

#include <cstring>

namespace Corvantis
{
    namespace GenApi
    {
        namespace
        {
            struct EnumText
            {
                // The stringized enumeration name, such as "ESign", matched by strcmp against the
                // same stringized name in the class macro below.
                const char *enumName;
                int value;
                const char *text;
            };

            // Each CORV_GENAPI_ENUM_TEXT entry in the include expands to one row; when a value or
            // text repeats within one enumeration, the earlier row wins.
            const EnumText kEnumTexts[] = {
#define CORV_GENAPI_ENUM_TEXT(Enum, enumerator, text) {#Enum, static_cast<int>(enumerator), text},
#include "GenApiEnumText.inc"
#undef CORV_GENAPI_ENUM_TEXT
            };

            // Both fields must match because different enumerations reuse the same integers;
            // returns null when no row fits.
            const char *TextOf(const char *enumName, int value)
            {
                for (const EnumText &e : kEnumTexts)
                    if (e.value == value && std::strcmp(e.enumName, enumName) == 0)
                        return e.text;
                return nullptr;
            }

            // Exact, case-sensitive text match; the row is returned so the caller can read its
            // value.
            const EnumText *EntryOf(const char *enumName, const char *text)
            {
                for (const EnumText &e : kEnumTexts)
                    if (std::strcmp(e.text, text) == 0 && std::strcmp(e.enumName, enumName) == 0)
                        return &e;
                return nullptr;
            }

            // Errors name the public function, not these helpers.
            [[noreturn]] void Fail(int line, const char *func, const std::string &message)
            {
                // The caller passes the line of its own check, while __FILE__ here always names
                // this file.
                throw Exception(line, __FILE__, func, message.c_str(), CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            }

            gcstring ToText(const char *func, const char *enumName, int value)
            {
                const char *text = TextOf(enumName, value);
                // For example, ToText("ESignClass::ToString", "ESign", 99) with no row for 99
                // throws "Value 99 is not a valid ESign".
                if (!text)
                    Fail(__LINE__, func, "Value " + std::to_string(value) + " is not a valid " + enumName);
                return gcstring(text);
            }

            void RequireTarget(const char *func, const void *p, const char *enumName)
            {
                if (!p)
                    Fail(__LINE__, func, std::string("Null ") + enumName + " pointer");
            }
        } // namespace

// The two pointer forms check for null before any lookup, so a null pointer throws even for text
// that would not match.
#define CORV_GENAPI_ENUM_CLASS_IMPL(E)                                                                           \
    bool E##Class::FromString(const gcstring &ValueStr, E *pValue)                                               \
    {                                                                                                            \
        RequireTarget(#E "Class::FromString", pValue, #E);                                                                               \
        const EnumText *entry = EntryOf(#E, ValueStr.c_str());                                                   \
        if (!entry)                                                                                              \
            return false;                                                                                        \
        *pValue = static_cast<E>(entry->value);                                                                  \
        return true;                                                                                             \
    }                                                                                                            \
    void E##Class::ToString(gcstring &ValueStr, E *pValue)                                                       \
    {                                                                                                            \
        RequireTarget(#E "Class::ToString", pValue, #E);                                                                               \
        ValueStr = ToText(#E "Class::ToString", #E, static_cast<int>(*pValue));                                                        \
    }                                                                                                            \
    gcstring E##Class::ToString(E Value) { return ToText(#E "Class::ToString", #E, static_cast<int>(Value)); }

        // An enumeration listed here with no rows in the table makes FromString always return
        // false and ToString always throw.
        CORV_GENAPI_ENUM_CLASS_IMPL(ESign)
        CORV_GENAPI_ENUM_CLASS_IMPL(EEndianess)
        CORV_GENAPI_ENUM_CLASS_IMPL(ERepresentation)
        CORV_GENAPI_ENUM_CLASS_IMPL(EVisibility)
        CORV_GENAPI_ENUM_CLASS_IMPL(EAccessMode)
        CORV_GENAPI_ENUM_CLASS_IMPL(ECachingMode)
        CORV_GENAPI_ENUM_CLASS_IMPL(ENameSpace)
        CORV_GENAPI_ENUM_CLASS_IMPL(EYesNo)
        CORV_GENAPI_ENUM_CLASS_IMPL(EStandardNameSpace)
        CORV_GENAPI_ENUM_CLASS_IMPL(ESlope)
        CORV_GENAPI_ENUM_CLASS_IMPL(EDisplayNotation)
        CORV_GENAPI_ENUM_CLASS_IMPL(EInputDirection)
        CORV_GENAPI_ENUM_CLASS_IMPL(EGenApiSchemaVersion)
    } // namespace GenApi
} // namespace Corvantis
