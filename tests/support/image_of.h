// A module image holding a copy of built bytes, for unit tests of code
// that reads images.
#ifndef VANDREL_TESTS_SUPPORT_IMAGE_OF_H_
#define VANDREL_TESTS_SUPPORT_IMAGE_OF_H_

#include <gtest/gtest.h>

#include "module/module_image.h"
#include "module_builder.h"

namespace vandrel {

inline ModuleImage image_of(const tools::Bytes& bytes) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(bytes, &image));
  return image;
}

}  // namespace vandrel

#endif  // VANDREL_TESTS_SUPPORT_IMAGE_OF_H_
