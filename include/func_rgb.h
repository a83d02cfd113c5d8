// func_rgb.h: $rgb(), which writes colour values as the display's extended colour sequence ^X
// "{#RRGGBB,RRGGBB}" (display_line.h reads it). The handler follows the function convention of
// functions.h. Engine thread only.
#ifndef ZELK_FUNC_RGB_H
#define ZELK_FUNC_RGB_H

// $rgb(fg [bg]): each colour "-" (none), "#RRGGBB", "R,G,B" or three words R G B; or one JSON
// object with r, g, b, bg_r, bg_g, bg_b and attr (false: the two colours as "%s,%s" without ^X and
// braces). A colour with a component outside 0 to 255 is left out; a malformed "#" colour gives "".
char *function_rgb(char *input);

#endif
