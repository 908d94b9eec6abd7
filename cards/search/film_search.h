#pragma once

// Finding films by any field: the folding that makes "etoile" find "Étoile"
// (fold.h), an in-memory index of what the cards hold (index.h), the card
// reading behind it (card_reading.h), and the pass that brings the index up
// to date with the film directory (refresh.h).

#include "cards/search/card_reading.h"
#include "cards/search/fold.h"
#include "cards/search/index.h"
#include "cards/search/refresh.h"
