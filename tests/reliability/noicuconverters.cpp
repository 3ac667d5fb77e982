// Loaded into the program with LD_PRELOAD: ICU opens no converter at all, as in a Qt built
// without ICU, where QStringConverter knows no GBK.
#include <unicode/ucnv.h>

U_CAPI UConverter *U_EXPORT2 ucnv_open(const char *, UErrorCode *err)
{
    *err = U_FILE_ACCESS_ERROR;
    return nullptr;
}
