/*
 * Raises glibc's mmap and trim thresholds to 32 and 64 MiB; the restore function sets both back to
 * 128 KiB.
 */
#include "Memoria.h"

#include <malloc.h>

namespace vk {

void ConfiguraAlocadorDoPrograma()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

void RestauraAlocadorPadrao()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

}  // namespace vk
