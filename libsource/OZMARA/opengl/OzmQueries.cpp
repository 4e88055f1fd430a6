/*
 * Answers no to each capability question by returning a constant 0.
 */
#include "OzmQueries.h"

int OzmMultiTextureAvailable() {
    return 0;
}

int OzmCubeMapAvailable() {
    return 0;
}

int OzmTextureCompressionAvailable() {
    return 0;
}
