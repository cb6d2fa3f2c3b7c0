#pragma once

// The sales fixture's seller: the user the order tests log in as.
inline constexpr int Usuario = 30;
