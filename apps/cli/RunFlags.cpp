/*
 * Copies GameManager's static flags by position, in the order RunFlags declares them.
 */
#include "RunFlags.h"

#include "boot/GameManager.h"

namespace pb::cli {

RunFlags CurrentRunFlags() {
    using pullback::GameManager;
    return {GameManager::checkstart, GameManager::checkOver, GameManager::checkComplete};
}

}  // namespace pb::cli
