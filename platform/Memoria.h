#pragma once

namespace vk {

// Keeps memory the program frees in its own heap instead of returning it to
// the system at once. Map modules are loaded for one call and allocate a few
// megabytes each time (session tables, pictures); with the allocator's
// defaults every call faults all those pages in again, which on a virtual
// machine costs more than the computation itself.
void ConfiguraAlocadorDoPrograma();

// Back to the allocator's defaults (for benchmarks that compare both).
void RestauraAlocadorPadrao();

}  // namespace vk
