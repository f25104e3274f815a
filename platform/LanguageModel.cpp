/*
 * Every prompt is refused by throwing, so no caller receives an empty answer.
 */
#include "platform/LanguageModel.h"

#include <stdexcept>

namespace vellicor {

std::string NoLanguageModel::respond(const std::string&, const std::string&) {
    throw std::runtime_error("no on-device language model on this system");
}

} // namespace vellicor
