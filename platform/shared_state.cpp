/*
 * Defines the single instance that the header declares extern.
 */
#include "platform/shared_state.h"

SharedState Shared;
