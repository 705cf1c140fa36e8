#pragma once
// What the shop's unlock control sold: the skin (category 0 needles, 1 patterns, 2 backgrounds, and
// its number in the category) and the coins it took from the wallet.
struct ShopPurchase {
    int category = 0;
    int item = 0;
    int coins = 0;
};
