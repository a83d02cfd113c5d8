// func_json.h: JSON text to and from trees of script variables (a variable ROOT.KEY is the child
// KEY of ROOT, at any depth), with cJSON. Handlers follow the function convention of functions.h.
//
// Engine thread only.
#ifndef ZELK_FUNC_JSON_H
#define ZELK_FUNC_JSON_H

// $json_explode(name json): sets the variables of the tree under name from the JSON text: true
// "1", false "0", numbers with their whole value whatever SET FLOATING_POINT_MATH says (2.5, 100,
// 1e+21: digits that read back as the same double), strings as they are, null deletes the
// variable; object members become name.KEY (each byte of the key that is not a letter or digit
// becomes "_"), array elements name.0, name.1 ... A visible local variable takes the value instead
// of the global one. 1 when parsed; "" (and $json_error() says where) when not.
//
// So a round trip through $json_implode() keeps every value as a string, drops the members that
// were null, and turns an array into an object keyed "0", "1"... (null elements missing).
char *function_json_explode(char *input);

// $json_implode(name) or $json_implode({"root":name,"compact":bool}): a JSON object of the
// global variables under name, in symbol-table order, every value a string and every child
// with children an object, keyed by the last part of its name; formatted unless compact. ""
// when name has no children.
char *function_json_implode(char *input);

// $json_error(): "JSON parse error at position N" for the last $json_explode() that failed, ""
// when the last one succeeded or none failed.
char *function_json_error(char *input);

// $jsontest({"name1":...,"flag":...}): says the keyword arguments it received; "".
char *function_jsontest(char *input);

#endif
