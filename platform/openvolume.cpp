// The dispatch from a drive specification to the volume that reads it.
#include "platform/openvolume.h"

#include "platform/hostvolume.h"

#include <sys/stat.h>

namespace floppex {

std::unique_ptr<Volume> openVolume(const std::string& spec, const Profile& /*profile*/,
                                   std::string& error) {
    struct stat st;
    if (::stat(spec.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return std::make_unique<HostVolume>(spec);
    error = "Not a directory: " + spec;
    return nullptr;
}

} // namespace floppex
