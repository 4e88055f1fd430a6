// Writes the llvmpipe list and a few small lists into the corpus folder.
#include "LlvmpipeExtensions.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        std::string("llvmpipe (LLVM 15.0.6, 256 bits)\n") + kLlvmpipeExtensions,
        "NVIDIA GeForce3\nGL_NV_vertex_program GL_NV_register_combiners GL_NV_texture_shader",
        "\nGL_ARB_fragment_program  GL_ARB_fragment_program_shadow WGL_EXT_swap_control",
        "x\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
