#pragma once

class TImageList;

// The images of the standard toolbar buttons, by index: 0 new, 1 save, 2 help, 3 exit,
// 4 search, 5 alter, 6 delete, 7 list, 8 print, 9 first, 10 previous, 11 next, 12 copy.
// One program-wide list, built on first use.
TImageList *ImagensBotoes();
