#pragma once
// libheif, loaded the first time a HEIC photo is looked at rather than with the program: with it
// come its video codecs, and loading those would lengthen every start of the wizard and the engine.
#include <libheif/heif.h>

namespace zanto {

// The routines of libheif that the picture decoders use, named as in libheif without its prefix.
struct HeifLibrary {
    decltype(&::heif_init) init;
    decltype(&::heif_have_decoder_for_format) have_decoder_for_format;
    decltype(&::heif_check_filetype) check_filetype;
    decltype(&::heif_context_alloc) context_alloc;
    decltype(&::heif_context_free) context_free;
    decltype(&::heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit;
    decltype(&::heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy;
    decltype(&::heif_context_get_primary_image_handle) context_get_primary_image_handle;
    decltype(&::heif_image_handle_release) image_handle_release;
    decltype(&::heif_image_handle_get_width) image_handle_get_width;
    decltype(&::heif_image_handle_get_height) image_handle_get_height;
    decltype(&::heif_decode_image) decode_image;
    decltype(&::heif_image_release) image_release;
    decltype(&::heif_image_get_plane_readonly) image_get_plane_readonly;
    decltype(&::heif_image_get_width) image_get_width;
    decltype(&::heif_image_get_height) image_get_height;
    decltype(&::heif_image_handle_get_list_of_metadata_block_IDs) image_handle_get_list_of_metadata_block_IDs;
    decltype(&::heif_image_handle_get_metadata_size) image_handle_get_metadata_size;
    decltype(&::heif_image_handle_get_metadata) image_handle_get_metadata;
};

// libheif, loaded and started on the first call (safe on any thread); null when it is not installed
// or lacks one of the routines, and then no HEIC photo is readable.
const HeifLibrary *Heif();

} // namespace zanto
