/*
 * Fills a table of function pointers from a shared library opened at run time. Heif() is the way
 * in: its first call runs Load(), which opens the library, looks up each routine by its C name and
 * then starts the library. Later calls get the same result, be it the table or null.
 */
#include "HeifLibrary.h"

#include <dlfcn.h>

namespace zanto {

namespace {
// The name Debian's libheif1 installs it under; the routines above are those of its version 1.
constexpr char HeifFileName[] = "libheif.so.1";

// Routine is deduced from the table member, whose type comes from libheif's own header, so the
// cast gives the untyped symbol that signature. The compiler cannot check that `name` and the
// member belong together: a mismatched pair would build and then call through the wrong type.
template <typename Routine> bool Find(void *library, const char *name, Routine &routine) {
    routine = reinterpret_cast<Routine>(dlsym(library, name));
    return routine != nullptr;
}

const HeifLibrary *Load() {
    // RTLD_NOW resolves the library's undefined symbols here, so one that is missing makes dlopen
    // fail instead of ending the program at a later call.
    void *library = dlopen(HeifFileName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static HeifLibrary heif;
    // The chain stops at the first routine not found, leaving later members null; the table is
    // therefore handed out only when complete, and callers need not test single members.
    const bool complete =
        Find(library, "heif_init", heif.init) &&
        Find(library, "heif_have_decoder_for_format", heif.have_decoder_for_format) &&
        Find(library, "heif_check_filetype", heif.check_filetype) &&
        Find(library, "heif_context_alloc", heif.context_alloc) &&
        Find(library, "heif_context_free", heif.context_free) &&
        Find(library, "heif_context_set_maximum_image_size_limit",
             heif.context_set_maximum_image_size_limit) &&
        Find(library, "heif_context_read_from_memory_without_copy",
             heif.context_read_from_memory_without_copy) &&
        Find(library, "heif_context_get_primary_image_handle", heif.context_get_primary_image_handle) &&
        Find(library, "heif_image_handle_release", heif.image_handle_release) &&
        Find(library, "heif_image_handle_get_width", heif.image_handle_get_width) &&
        Find(library, "heif_image_handle_get_height", heif.image_handle_get_height) &&
        Find(library, "heif_decode_image", heif.decode_image) &&
        Find(library, "heif_image_release", heif.image_release) &&
        Find(library, "heif_image_get_plane_readonly", heif.image_get_plane_readonly) &&
        Find(library, "heif_image_get_width", heif.image_get_width) &&
        Find(library, "heif_image_get_height", heif.image_get_height) &&
        Find(library, "heif_image_handle_get_list_of_metadata_block_IDs",
             heif.image_handle_get_list_of_metadata_block_IDs) &&
        Find(library, "heif_image_handle_get_metadata_size", heif.image_handle_get_metadata_size) &&
        Find(library, "heif_image_handle_get_metadata", heif.image_handle_get_metadata);
    // The library stays loaded to the end: pictures may be decoded at any time.
    if (!complete)
        return nullptr;
    heif.init(nullptr);
    return &heif;
}
} // namespace

const HeifLibrary *Heif() {
    // A local static is initialised once, with concurrent first callers waiting for it. A null is
    // kept too, so a library installed later is found only after a restart.
    static const HeifLibrary *const heif = Load();
    return heif;
}

} // namespace zanto
