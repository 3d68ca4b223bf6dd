"""help() of every public call shows the types of the stubs: each call that
__init__.pyi declares, read with ast, against what the package gives.

A call of the extension has pybind11's generated signature turned off and
its declaration in the stub (each overload's, in turn) as the first lines
of its docstring, up to a blank line, as CPython's builtins have theirs. A
function of __init__.py has the stub's annotations (kept as text, by
`from __future__ import annotations`); one that the stub overloads has the
overloads' lines at the top of its docstring and, as its own annotations,
the union of theirs."""
import ast
import inspect
import pathlib
import pydoc

import pytest

import namescore

STUB = ast.parse(
    pathlib.Path(namescore.__file__).with_suffix(".pyi").read_text())


def public(name):
    return not name.startswith("_") or (name.startswith("__")
                                        and name.endswith("__"))


def declared(body, prefix=""):
    """{dotted name: [its declarations, one per overload]} for the public
    functions and methods among the stub's statements `body`; properties
    are not calls."""
    calls = {}
    for node in body:
        if isinstance(node, ast.ClassDef) and public(node.name):
            calls.update(declared(node.body, node.name + "."))
        elif isinstance(node, ast.FunctionDef) and public(node.name):
            decorators = {ast.unparse(d) for d in node.decorator_list}
            if "property" not in decorators:
                calls.setdefault(prefix + node.name, []).append(node)
    return calls


CALLS = declared(STUB.body)


def normal(annotation):
    """An annotation's text as ast.unparse writes it, None for none."""
    if annotation is None or annotation is inspect.Parameter.empty:
        return None
    return ast.unparse(ast.parse(annotation, mode="eval"))


def stub_parameters(node):
    """The parameters of a declaration as (kind, name, annotation, default)
    texts, the return's annotation last."""
    arguments = node.args
    positional = arguments.posonlyargs + arguments.args
    defaults = [None] * (len(positional) - len(arguments.defaults))
    defaults += arguments.defaults

    def text(node):
        return None if node is None else ast.unparse(node)

    kinds = [inspect.Parameter.POSITIONAL_ONLY] * len(arguments.posonlyargs)
    kinds += [inspect.Parameter.POSITIONAL_OR_KEYWORD] * len(arguments.args)
    parameters = [(kind, a.arg, text(a.annotation), text(default))
                  for kind, a, default in zip(kinds, positional, defaults)]
    if arguments.vararg:
        parameters.append((inspect.Parameter.VAR_POSITIONAL,
                           arguments.vararg.arg,
                           text(arguments.vararg.annotation), None))
    parameters += [(inspect.Parameter.KEYWORD_ONLY, a.arg, text(a.annotation),
                    text(default))
                   for a, default in zip(arguments.kwonlyargs,
                                         arguments.kw_defaults)]
    if arguments.kwarg:
        parameters.append((inspect.Parameter.VAR_KEYWORD, arguments.kwarg.arg,
                           text(arguments.kwarg.annotation), None))
    return parameters, text(node.returns)


def runtime_parameters(function):
    """The parameters of a Python function, as stub_parameters has them."""
    signature = inspect.signature(function)
    parameters = [
        (p.kind, p.name, normal(p.annotation),
         None if p.default is p.empty else repr(p.default))
        for p in signature.parameters.values()]
    return parameters, normal(signature.return_annotation)


def line(name, parameters, returns):
    """One declaration as its signature line: `name(a: T = 1, *, b: U) -> R`,
    as inspect writes a signature, with the annotations unquoted."""
    kinds = inspect.Parameter
    words, star, previous = [], False, None
    for kind, parameter, annotation, default in parameters:
        if previous == kinds.POSITIONAL_ONLY != kind:
            words.append("/")
        if kind == kinds.KEYWORD_ONLY and not star:
            words.append("*")
        star = star or kind in (kinds.KEYWORD_ONLY, kinds.VAR_POSITIONAL)
        word = {kinds.VAR_POSITIONAL: "*", kinds.VAR_KEYWORD: "**"}.get(
            kind, "") + parameter
        if annotation is not None:
            word += ": " + annotation
        if default is not None:
            word += (" = " if annotation is not None else "=") + default
        words.append(word)
        previous = kind
    if previous == kinds.POSITIONAL_ONLY:
        words.append("/")
    return f"{name}({', '.join(words)})" + (f" -> {returns}" if returns else "")


def stub_lines(dotted):
    name = dotted.rpartition(".")[2]
    return [line(name, *stub_parameters(node)) for node in CALLS[dotted]]


def runtime(dotted):
    target = namescore
    for part in dotted.split("."):
        target = getattr(target, part)
    return target


def leading_lines(call):
    """The lines of a call's docstring, as help() shows it, before the first
    blank one."""
    return (inspect.getdoc(call) or "").split("\n\n", 1)[0].splitlines()


def members(node):
    """The members of a union `a | b | c`, as ast nodes."""
    if isinstance(node, ast.BinOp) and isinstance(node.op, ast.BitOr):
        return members(node.left) + members(node.right)
    return [node]


def union(texts):
    """The union of annotations, each member once, in the order given, and
    None, when a member, last."""
    if None in texts:
        return None
    distinct = dict.fromkeys(ast.unparse(member) for text in texts
                             for member in members(ast.parse(text,
                                                             mode="eval").body))
    if "None" in distinct:
        distinct["None"] = distinct.pop("None")
    return " | ".join(distinct)


def merged(dotted):
    """The parameters that an overloaded function's implementation has: the
    overloads' own, each annotated with the union of theirs."""
    overloads = [stub_parameters(node) for node in CALLS[dotted]]
    first, _ = overloads[0]
    for parameters, _ in overloads:
        assert [p[:2] + p[3:] for p in parameters] == \
            [p[:2] + p[3:] for p in first], \
            f"the overloads of {dotted} differ in their parameters"
    parameters = [
        first[i][:2] + (union([o[0][i][2] for o in overloads]),) + first[i][3:]
        for i in range(len(first))]
    return parameters, union([returns for _, returns in overloads])


@pytest.mark.parametrize("dotted", sorted(CALLS))
def test_help_shows_the_stubs_declaration(dotted):
    call = runtime(dotted)
    name = dotted.rpartition(".")[2]
    expected = stub_lines(dotted)
    if inspect.isfunction(call) and len(expected) == 1:
        # help() writes the signature itself, with the annotations quoted.
        assert line(name, *runtime_parameters(call)) == expected[0]
        assert leading_lines(call) != expected
        return
    if inspect.isfunction(call):
        assert line(name, *runtime_parameters(call)) == \
            line(name, *merged(dotted))
    assert leading_lines(call) == expected
    shown = pydoc.render_doc(call, renderer=pydoc.plaintext)
    assert all(expected_line in shown for expected_line in expected)


def test_the_declarations_read_from_the_stub():
    """The lines compared are the stub's, one per overload."""
    assert stub_lines("score") == [
        "score(a: _Text, b: _Text, scan_limit: SupportsIndex = 255, "
        "encoding: str = 'cp1251', *, score_cutoff: _Cutoff = 0, "
        "encoding_errors: _Errors = 'strict') -> int"]
    assert len(stub_lines("Scorer.extract")) == 2
    assert len(stub_lines("extract")) == 3
    assert {"Names.__init__", "Scorer.__init__", "Scorer.__setstate__",
            "pairs", "groups", "extract_iter"} <= set(CALLS)
    assert "Scorer.reference" not in CALLS and "_restore_names" not in CALLS
