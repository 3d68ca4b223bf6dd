#ifndef NAMESCORE_PYTHON_HELD_INSTANCE_H_
#define NAMESCORE_PYTHON_HELD_INSTANCE_H_

// The C++ object of a bound class that a Python object holds, looked up
// without trusting the object: Python code can make an instance whose
// __init__ never ran (cls.__new__(cls)), or pass any object as `self`.
#include <pybind11/pybind11.h>

#include <typeinfo>

namespace namescore::python {

namespace py = pybind11;

enum class Holding { kHeld, kOtherType, kNotInitialised };

// The T that `object` holds, or nullptr with why in *holding.
template <typename T>
T* HeldInstance(PyObject* object, Holding* holding) {
  const py::detail::type_info* type = py::detail::get_type_info(typeid(T));
  if (!PyObject_TypeCheck(object, type->type)) {
    *holding = Holding::kOtherType;
    return nullptr;
  }
  auto* instance = reinterpret_cast<py::detail::instance*>(object);
  const py::detail::value_and_holder held =
      instance->get_value_and_holder(type, false);
  if (held.inst == nullptr || !held.holder_constructed() ||
      held.value_ptr() == nullptr) {
    *holding = Holding::kNotInitialised;
    return nullptr;
  }
  *holding = Holding::kHeld;
  return held.value_ptr<T>();
}

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_HELD_INSTANCE_H_
