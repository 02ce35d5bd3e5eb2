// The one translation unit that holds the stb implementations. Pictures from outside are decoded by
// PictureDecoder, never by stb_image: only the writer and the resizer are built.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#include <stb_image_write.h>
