#include "files/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string working_directory()
{
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string() : cwd.string();
}

} // namespace

std::string absolute_normal_path(const std::string &path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        const std::string cwd = working_directory();
        if (cwd.empty())
            return {};
        absolute = cwd + '/' + absolute;
    }

    // Exactly two leading slashes are kept, also when nothing follows them.
    const std::size_t leading = std::min(absolute.find_first_not_of('/'), absolute.size());
    std::string result = leading == 2 ? "//" : "/";

    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < absolute.size()) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string component = absolute.substr(start, end - start);
        if (component == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }

    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            result += '/';
        result += components[i];
    }
    return result;
}

std::string parent_directory(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_component(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined_path(const std::string &directory, const std::string &name)
{
    return directory + (directory == "/" ? "" : "/") + name;
}
