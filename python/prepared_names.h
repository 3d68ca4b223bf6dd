#ifndef NAMESCORE_PYTHON_PREPARED_NAMES_H_
#define NAMESCORE_PYTHON_PREPARED_NAMES_H_

// namescore.Names: names prepared once for many searches (the C library's
// namescore_names), which every bulk call takes in place of a plain list.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>

#include "namescore/namescore.h"

namespace namescore::python {

namespace py = pybind11;

// Adds the class Names to `module`.
void AddPreparedNames(py::module_& module);

// The C list of `names` when it is a namescore.Names, else nullptr;
// TypeError for a Names whose __init__ has not run.
const namescore_names* PreparedList(py::handle names);

class Encoder;

struct ListFree {
  void operator()(namescore_names* list) const { namescore_names_free(list); }
};
using HeldList = std::unique_ptr<namescore_names, ListFree>;

// The C list of `names`: its own when it is a namescore.Names, else one
// made for the call of its names converted by `encoder` (`what` names the
// argument in errors) on `threads` threads without the GIL, held by *made.
// The errors of converting and of making a list.
const namescore_names* ListOf(const Encoder& encoder, py::handle names,
                              const char* what, unsigned threads,
                              HeldList* made);

// Name `index` of the namescore.Names `names` as it gives its names back:
// str for a list made from str, bytes otherwise, None for a missing name.
py::object PreparedItem(py::handle names, size_t index);

// How many names of the namescore.Names `names` were given as None or NaN:
// empty names in the list, which PreparedItem gives back as None.
size_t PreparedMissing(py::handle names);

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_PREPARED_NAMES_H_
