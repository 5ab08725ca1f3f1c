// GenICam utilities: environment variables, URL escaping, configuration folders,
// tokenising, file listing and module paths.

#include <Corvantis/Corvantis.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace Corvantis
{
    namespace GenICam
    {
        namespace
        {
            // Guards the three Folder records so a setter and a getter on different threads do not
            // race on set and value; GetFolder releases it before touching the environment.
            std::mutex g_folderMutex;
            // A configuration folder: an override stored by SetFolder takes precedence over the
            // environment variable named by envName.
            struct Folder
            {
                const char *envName;
                // Starts false and only SetFolder changes it; nothing here clears it again, so an
                // override lasts for the rest of the process.
                bool set = false;
                std::string value;
            };
            Folder g_cacheFolder{"GENICAM_CACHE", false, {}};
            Folder g_logConfig{"GENICAM_LOG_CONFIG", false, {}};
            Folder g_clProtocolFolder{"GENICAM_CLPROTOCOL", false, {}};

            // Returns the override if one was set, otherwise the environment variable's value, and
            // throws a run-time Exception naming the variable when neither exists; func labels
            // that exception with the public getter's name.
            gcstring GetFolder(Folder &f, const char *func)
            {
                {
                    // The inner scope keeps the mutex held only while the override is read, not
                    // during getenv or the throw.
                    std::lock_guard<std::mutex> lock(g_folderMutex);
                    if (f.set)
                        return gcstring(f.value);
                }
                gcstring value;
                // A variable set to an empty string still counts as existing, so an empty path is
                // returned rather than an exception.
                if (GetValueOfEnvironmentVariable(f.envName, value))
                    return value;
                std::string msg = std::string("The path is not set and the environment variable ") + f.envName +
                                  " does not exist";
                throw Exception(__LINE__, __FILE__, func, msg.c_str(), CORVANTIS_ERR_GENICAM_RUN_TIME);
            }

            void SetFolder(Folder &f, const gcstring &path)
            {
                std::lock_guard<std::mutex> lock(g_folderMutex);
                f.set = true;
                // An empty path is still recorded as set, so after this call the environment
                // variable is no longer consulted.
                f.value = path.c_str();
            }

            // Value of one hex digit in either case, e.g. 'b' or 'B' gives 11; any other character
            // gives -1, which UrlDecode uses to reject malformed escapes.
            int HexDigit(char c)
            {
                if (c >= '0' && c <= '9')
                    return c - '0';
                if (c >= 'a' && c <= 'f')
                    return c - 'a' + 10;
                if (c >= 'A' && c <= 'F')
                    return c - 'A' + 10;
                return -1;
            }
        } // namespace

        void ThrowBadAlloc()
        {
            throw Exception(__LINE__, __FILE__, "ThrowBadAlloc", "BadAllocException: out of memory",
                            CORVANTIS_ERR_GENICAM_BAD_ALLOCATION);
        }

        bool DoesEnvironmentVariableExist(const gcstring &VariableName)
        {
            // True even when the variable exists with an empty value.
            return std::getenv(VariableName.c_str()) != nullptr;
        }

        gcstring GetValueOfEnvironmentVariable(const gcstring &VariableName)
        {
            gcstring value;
            if (!GetValueOfEnvironmentVariable(VariableName, value))
            {
                // The throwing overload turns the false result of the overload below into an
                // invalid-argument Exception naming the variable.
                std::string msg = std::string("Environment variable '") + VariableName.c_str() + "' does not exist";
                throw Exception(__LINE__, __FILE__, "GetValueOfEnvironmentVariable", msg.c_str(),
                                CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            }
            return value;
        }

        bool GetValueOfEnvironmentVariable(const gcstring &VariableName, gcstring &VariableContent)
        {
            // An empty name returns false without calling getenv; on false VariableContent is left
            // unchanged.
            const char *v = VariableName.empty() ? nullptr : std::getenv(VariableName.c_str());
            if (!v)
                return false;
            VariableContent = v;
            return true;
        }

        // Percent-encodes every byte except ASCII letters, digits and - _ . ~ with uppercase hex,
        // e.g. a space becomes "%20" and byte 0xE9 becomes "%E9"; each byte grows to at most three
        // characters, which is what the reserve allows for.
        gcstring UrlEncode(const gcstring &Input)
        {
            static const char hex[] = "0123456789ABCDEF";
            std::string out;
            const std::string in = Input.ToStdString();
            out.reserve(in.size() * 3);
            // Reading bytes as unsigned char keeps values above 0x7F positive, so c >> 4 and c &
            // 15 both index 0..15 of the table.
            for (unsigned char c : in)
            {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~')
                    out += static_cast<char>(c);
                else
                {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            return gcstring(out);
        }

        // Decodes %XX escapes in either case and turns '+' into a space; everything else,
        // including a '%' not followed by two hex digits, is copied unchanged, e.g. "a%2fb+c%G1"
        // gives "a/b c%G1".
        gcstring UrlDecode(const gcstring &Input)
        {
            const std::string in = Input.ToStdString();
            std::string out;
            out.reserve(in.size());
            for (size_t i = 0; i < in.size(); ++i)
            {
                char c = in[i];
                // i + 2 < size guarantees both digit positions exist, so a trailing "%4" is copied
                // literally.
                if (c == '%' && i + 2 < in.size() && HexDigit(in[i + 1]) >= 0 &&
                    HexDigit(in[i + 2]) >= 0)
                {
                    out += static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2]));
                    // Skips the two digits; the loop's ++i then moves past the escape.
                    i += 2;
                }
                else if (c == '+')
                    out += ' ';
                else
                    out += c;
            }
            return gcstring(out);
        }

        // Expands $(NAME) and ${NAME} from the environment; unset or empty names expand to
        // nothing, and an opener with no closer is copied literally. With HOME=/home/u and
        // ReplaceBlankBy20, "${HOME}/a b" becomes "/home/u/a%20b"; blanks are replaced after
        // expansion, so blanks inside variable values are encoded too.
        void ReplaceEnvironmentVariables(gcstring &Buffer, bool ReplaceBlankBy20)
        {
            const std::string in = Buffer.ToStdString();
            std::string out;
            for (size_t i = 0; i < in.size(); ++i)
            {
                if (in[i] == '$' && i + 1 < in.size() && (in[i + 1] == '(' || in[i + 1] == '{'))
                {
                    const char close = in[i + 1] == '(' ? ')' : '}';
                    // Only the closer matching the opener is searched for, and the first one ends
                    // the name, so nested references are not expanded.
                    size_t end = in.find(close, i + 2);
                    if (end != std::string::npos)
                    {
                        std::string name = in.substr(i + 2, end - i - 2);
                        const char *v = name.empty() ? nullptr : std::getenv(name.c_str());
                        if (v)
                            out += v;
                        // Resumes after the closer, since the loop's ++i steps past it.
                        i = end;
                        continue;
                    }
                }
                out += in[i];
            }
            if (ReplaceBlankBy20)
            {
                std::string replaced;
                for (char c : out)
                    replaced += c == ' ' ? std::string("%20") : std::string(1, c);
                out.swap(replaced);
            }
            Buffer = gcstring(out);
        }

        // Each getter/setter pair shares one Folder record, so a value set here is returned by the
        // matching getter without consulting the environment.
        gcstring GetGenICamCacheFolder() { return GetFolder(g_cacheFolder, "GetGenICamCacheFolder"); }
        gcstring GetGenICamLogConfig() { return GetFolder(g_logConfig, "GetGenICamLogConfig"); }
        gcstring GetGenICamCLProtocolFolder() { return GetFolder(g_clProtocolFolder, "GetGenICamCLProtocolFolder"); }
        void SetGenICamCacheFolder(const gcstring &path) { SetFolder(g_cacheFolder, path); }
        void SetGenICamLogConfig(const gcstring &path) { SetFolder(g_logConfig, path); }
        void SetGenICamCLProtocolFolder(const gcstring &path) { SetFolder(g_clProtocolFolder, path); }

        // Splits str at any delimiter character, skipping runs of delimiters, so no empty tokens
        // appear; e.g. ",a,,b" with "," appends "a" and "b" and returns 2. Tokens are appended
        // without clearing the vector, an empty str yields 0, and empty delimiters yield the whole
        // string as one token.
        size_t Tokenize(const gcstring &str, gcstring_vector &tokens, const gcstring &delimiters)
        {
            const std::string s = str.ToStdString();
            const std::string d = delimiters.ToStdString();
            size_t count = 0;
            size_t pos = s.find_first_not_of(d);
            while (pos != std::string::npos)
            {
                size_t end = s.find_first_of(d, pos);
                // When no delimiter follows, npos makes substr take the rest of the string.
                tokens.push_back(gcstring(s.substr(pos, end == std::string::npos ? std::string::npos : end - pos)));
                ++count;
                pos = end == std::string::npos ? end : s.find_first_not_of(d, end);
            }
            return count;
        }

        // Lists entries of the template's directory whose names match the glob in its last
        // component, appending bare names rather than full paths, sorted; e.g. "/x*" searches "/"
        // for "x*" and "a/b/" lists everything in "a/b". An unopenable directory appends nothing.
        void GetFiles(const gcstring &FileTemplate, gcstring_vector &FileNames, bool DirectoriesOnly)
        {
            const std::string templ = FileTemplate.ToStdString();
            std::string dir = ".";
            std::string pattern = templ;
            const size_t slash = templ.rfind('/');
            if (slash != std::string::npos)
            {
                dir = slash == 0 ? "/" : templ.substr(0, slash);
                pattern = templ.substr(slash + 1);
            }
            if (pattern.empty())
                pattern = "*";
            DIR *d = opendir(dir.c_str());
            if (!d)
                return;
            std::vector<std::string> names;
            while (dirent *e = readdir(d))
            {
                const std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                // FNM_PERIOD makes a leading dot match only an explicit dot, so "*" leaves out
                // hidden entries.
                if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0)
                    continue;
                struct stat st;
                const std::string path = dir + "/" + name;
                // stat follows symbolic links, so a link to a directory counts as a directory; an
                // entry that stat cannot read counts as a file.
                const bool isDir = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                if (DirectoriesOnly ? isDir : !isDir)
                    names.push_back(name);
            }
            closedir(d);
            // readdir gives no particular order, so names are sorted bytewise to make the result
            // deterministic.
            std::sort(names.begin(), names.end());
            for (const std::string &n : names)
                FileNames.push_back(gcstring(n));
        }

        gcstring GetModulePathFromFunction(void *pFunction)
        {
            Dl_info info;
            // dladdr names the executable or shared object containing the address; a null pointer
            // or an address it cannot resolve gives an empty string.
            if (!pFunction || dladdr(pFunction, &info) == 0 || !info.dli_fname)
                return gcstring();
            return gcstring(info.dli_fname);
        }
    } // namespace GenICam
} // namespace Corvantis
