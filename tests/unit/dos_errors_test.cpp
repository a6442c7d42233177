// The mapping of host errno values onto the run-time error numbers, as one table of cases.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

struct ErrnoCase {
  int hostErrno;
  int number;
};

TEST(ErrorNumberFromErrno, MapsEveryHostErrorToItsNumber) {
  const ErrnoCase cases[] = {
      {ENOENT, 53},       {ENOTDIR, 76}, {EMFILE, 67}, {ENFILE, 67}, {EACCES, 75},
      {EPERM, 75},        {EROFS, 70},   {EXDEV, 74},  {EIO, 57},    {ENOMEM, 7},
      {ENOSPC, 61},       {EDQUOT, 61},  {EEXIST, 58}, {ENAMETOOLONG, 64},
      {ENOTEMPTY, 75},    {EISDIR, 75},  {EBUSY, 70},  {ENXIO, 71},  {ENODEV, 71},
      // What an opening found to be no regular file (a FIFO, a device, a folder).
      {NOT_A_REGULAR_FILE, 75},
      // Anything else is a device failure.
      {EINVAL, 57},       {EFBIG, 61},   {ELOOP, 57},  {0, 57},
  };
  for (const ErrnoCase& c : cases) {
    EXPECT_EQ(ErrorNumberFromErrno(c.hostErrno), c.number) << "errno " << c.hostErrno;
  }
}

}  // namespace
}  // namespace platform
