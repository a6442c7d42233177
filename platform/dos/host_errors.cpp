// The one table that turns host errno values into the run-time error numbers users see.
#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/regular_file.h"

namespace platform {

int ErrorNumberFromErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOENT: return err::FILE_NOT_FOUND;
    case ENOTDIR: return err::PATH_NOT_FOUND;
    case EMFILE: case ENFILE: return err::TOO_MANY_FILES;
    case EACCES: case EPERM: return err::ACCESS_DENIED;
    case EROFS: return err::WRITE_PROTECTED;
    case EXDEV: return err::RENAME_ACROSS_DRIVES;
    case EIO: return err::DEVICE_FAILURE;
    case ENOMEM: return err::OUT_OF_MEMORY;
    case ENOSPC: case EDQUOT: case EFBIG: return err::DISK_FULL;
    case EEXIST: return err::FILE_EXISTS;
    case ENAMETOOLONG: return err::BAD_NAME;
    case ENOTEMPTY: return err::ACCESS_DENIED;
    case EISDIR: return err::ACCESS_DENIED;
    case EBUSY: return err::WRITE_PROTECTED;
    case ENXIO: case ENODEV: return err::DRIVE_NOT_READY;
    case NOT_A_REGULAR_FILE: return err::ACCESS_DENIED;  // a FIFO, a device or a folder opened as a file
    default: return err::DEVICE_FAILURE;
  }
}

}  // namespace platform
