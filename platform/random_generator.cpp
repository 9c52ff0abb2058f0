#include "platform/random_generator.h"

RandomGenerator& RandomGenerator::shared() {
    static RandomGenerator generator;
    return generator;
}
