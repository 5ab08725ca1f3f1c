#include <Corvantis/Corvantis.h>

namespace Corvantis
{
    namespace Video
    {
        CorvVideo::CorvVideo() = default;
        CorvVideo::~CorvVideo() = default;
    } // namespace Video
} // namespace Corvantis
