"""Runs the examples of the documentation pages given as arguments, as
doc/testing.md ("Examples in the documentation") lays down: every sh,
python, sql and c block, each language of a page in one session, with
their shown output and values compared. Run by scripts/test-docs, which
builds what it needs and passes, in the environment:

  DOC_NAMESCORE     the batch program (put at the end of PATH for sh)
  DOC_PYTHONPATH    the folder of the Python module (library build)
  DOC_INCLUDE       the include folders, separated by ':'
  DOC_STATIC_LIB    libnamescore.a
  DOC_PSQL          psql for the private server (PGHOST, PGUSER set), or
                    empty when no page has sql blocks

Prints each problem as page:line and exits with 1 if there is any.
"""
import ast
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import tokenize

RUNNABLE = {"sh", "python", "sql", "c"}
COMMENT = {"sh": "#", "python": "#", "sql": "--", "c": "/*"}
problems = []


def problem(page, line, text):
    problems.append(f"{page}:{line}: {text}")


class Block:
    def __init__(self, language, number, lines):
        self.language = language
        self.number = number  # the line of the opening fence
        self.lines = lines    # [(number, text)], the fence's indent removed
        self.output = None    # the text block right after, as a list of lines

    @property
    def text(self):
        return "".join(text + "\n" for _, text in self.lines)

    @property
    def first(self):
        return self.lines[0][1].strip() if self.lines else ""

    def first_comment(self):
        """The text of a comment that is the block's first line, or None."""
        first = self.first
        if self.language == "c":
            match = re.match(r"^(?:/\*(.*?)\*/|//(.*))$", first)
            return (match.group(1) or match.group(2) or "").strip() if match else None
        prefix = COMMENT[self.language]
        return first[len(prefix):].strip() if first.startswith(prefix) else None


def blocks_of(page):
    """The fenced blocks of a page, each text block that follows a runnable
    one with only blank lines between made its output."""
    blocks, block, indent, gap = [], None, "", False
    with open(page, encoding="utf-8") as source:
        for number, text in enumerate(source, start=1):
            text = text.rstrip("\n")
            fence = re.match(r"^(\s*)```(\S*)", text)
            if block is None and fence:
                indent = fence.group(1)
                block = Block(fence.group(2).lower(), number, [])
            elif fence:
                previous = blocks[-1] if blocks else None
                if (block.language == "text" and previous is not None and
                        previous.language in RUNNABLE and not gap):
                    previous.output = [t for _, t in block.lines]
                else:
                    blocks.append(block)
                block, gap = None, False
            elif block is not None:
                block.lines.append((number, text[len(indent):]
                                    if text.startswith(indent) else text.lstrip()))
            elif text.strip():
                gap = True
    return blocks


def runnable(page, block):
    """Whether the block runs; checks its `not tested:` mark and, for a
    block that names a file of examples/, that it is that file."""
    if block.language not in RUNNABLE:
        return False
    comment = block.first_comment()
    if comment is not None and comment.startswith("not tested"):
        if not re.match(r"^not tested: \S", comment):
            problem(page, block.number, "a block marked `not tested` gives no reason")
        return False
    if comment is not None and re.match(r"^examples/\S+$", comment):
        try:
            with open(comment, encoding="utf-8") as source:
                if source.read() != block.text:
                    problem(page, block.number, f"the block is not {comment} as it is")
        except OSError:
            problem(page, block.number, f"{comment}: no such file in the tree")
    return True


def compare(page, block, actual):
    if block.output is None:
        return
    actual_lines = [line[:-1] if line.endswith("\r") else line
                    for line in actual.split("\n")]
    if actual_lines and actual_lines[-1] == "":
        actual_lines.pop()
    if actual_lines != block.output:
        problem(page, block.number, "the output differs from the one shown:\n"
                + "".join(f"    shown: {line}\n" for line in block.output)
                + "".join(f"    got:   {line}\n" for line in actual_lines))


def run_sh(page, blocks, work):
    """All sh blocks of a page in one bash, in the top folder of the tree."""
    home = os.path.join(work, "home")
    os.mkdir(home)
    bin_dir = os.path.join(work, "bin")
    os.mkdir(bin_dir)
    os.symlink(os.environ["DOC_NAMESCORE"], os.path.join(bin_dir, "namescore"))
    outputs = os.path.join(work, "outputs")
    os.mkdir(outputs)
    script = ["set -euo pipefail"]
    for index, block in enumerate(blocks):
        script.append(f"echo {index} >{outputs}/current")
        script.append("{\n" + block.text + f"\n}} >{outputs}/{index} 2>&1 </dev/null")
    script.append(f"echo done >{outputs}/current")
    env = dict(os.environ, HOME=home,
               PATH=f"{home}/.local/bin:{os.environ['PATH']}:{bin_dir}")
    for name in list(env):
        if name.startswith("DOC_"):
            del env[name]
    result = subprocess.run(["bash", "-c", "\n".join(script)], env=env,
                            capture_output=True, text=True)
    with open(f"{outputs}/current") as current:
        reached = current.read().strip()
    for index, block in enumerate(blocks):
        path = f"{outputs}/{index}"
        if not os.path.exists(path):
            break
        with open(path, encoding="utf-8", errors="replace") as out:
            actual = out.read()
        if reached == str(index):
            problem(page, block.number, f"the sh block failed (exit code "
                    f"{result.returncode}):\n" + indent_text(actual + result.stderr))
            break
        compare(page, block, actual)


def indent_text(text):
    return "".join(f"    {line}\n" for line in text.rstrip("\n").split("\n")[-30:])


def run_c(page, blocks, work):
    includes = [f"-I{folder}" for folder in os.environ["DOC_INCLUDE"].split(":")]
    for index, block in enumerate(blocks):
        source = os.path.join(work, f"example{index}.c")
        program = os.path.join(work, f"example{index}")
        with open(source, "w", encoding="utf-8") as out:
            if re.search(r"\bmain\s*\(", block.text):
                out.write(block.text)
                command = ["cc", "-std=c99", "-Wall", "-Wextra", "-Werror", *includes,
                           "-o", program, source, os.environ["DOC_STATIC_LIB"],
                           "-lstdc++", "-lm", "-pthread"]
            else:
                # Declarations: each must agree with the header's. A
                # structure cannot be defined twice: its members are
                # checked against the header's by name and type instead.
                text = block.text
                for name, members in re.findall(
                        r"typedef struct (\w+) \{(.*?)\} \1;", text, re.S):
                    checks = "".join(
                        f"_Static_assert(_Generic(((struct {name}*)0)->{member}, "
                        f"{kind}: 1, default: 0), \"{name}.{member}\");\n"
                        for kind, member in re.findall(
                            r"(\w+(?:\s*\*)?)\s+(\w+);", re.sub(r"/\*.*?\*/", "", members)))
                    text = re.sub(r"typedef struct " + name + r" \{.*?\} " + name + ";",
                                  lambda _: checks.replace("\n", " "), text, flags=re.S)
                out.write("#include <namescore/namescore.h>\n#line 1\n" + text)
                command = ["cc", "-std=c11", "-fsyntax-only", "-Wall", "-Werror",
                           *includes, source]
        built = subprocess.run(command, capture_output=True, text=True)
        if built.returncode != 0:
            problem(page, block.number, "the C block does not compile:\n"
                    + indent_text(built.stdout + built.stderr))
            continue
        if "-fsyntax-only" in command:
            continue
        ran = subprocess.run([program], capture_output=True, text=True, cwd=work)
        if ran.returncode != 0:
            problem(page, block.number, f"the C program ended with {ran.returncode}")
        compare(page, block, ran.stdout + ran.stderr)


PYTHON_DRIVER = r'''
import ast, io, json, sys, tokenize
blocks = json.load(open(sys.argv[1], encoding="utf-8"))
namespace = {"__name__": "__main__"}
problems = []
for block in blocks:
    source, first = block["text"], block["line"]
    try:
        tree = ast.parse(source)
    except SyntaxError as error:
        problems.append([first + (error.lineno or 1) - 1, f"syntax error: {error.msg}"])
        continue
    lines = source.split("\n")
    comments = {}
    for token in tokenize.generate_tokens(io.StringIO(source).readline):
        if token.type == tokenize.COMMENT:
            own_line = not lines[token.start[0] - 1][:token.start[1]].strip()
            comments[token.start[0]] = (token.string[1:].removeprefix(" "), own_line)
    failed = False
    for node in tree.body:
        shown = []
        end = node.end_lineno
        if end in comments and not comments[end][1]:
            shown.append(comments[end][0])
        line = end + 1
        while line in comments and comments[line][1]:
            shown.append(comments[line][0])
            line += 1
        code = compile(ast.Module([node], []) if not isinstance(node, ast.Expr) or not shown
                       else ast.Expression(node.value), block["page"],
                       "exec" if not isinstance(node, ast.Expr) or not shown else "eval")
        try:
            value = eval(code, namespace)
        except BaseException as error:
            problems.append([first + node.lineno - 1,
                             f"raises {type(error).__name__}: {error}"])
            failed = True
            break
        if isinstance(node, ast.Expr) and shown:
            text = "\n".join(shown)
            actual = repr(value)
            if text != actual and not text.startswith(actual + ":"):
                problems.append([first + node.lineno - 1,
                                 f"shows {text!r}, but the value is {actual!r}"])
    if failed:
        break
json.dump(problems, sys.stdout)
'''


def run_python(page, blocks, work):
    data = [{"page": page, "line": block.lines[0][0] if block.lines else block.number,
             "text": block.text} for block in blocks]
    with open(os.path.join(work, "blocks.json"), "w", encoding="utf-8") as out:
        json.dump(data, out)
    with open(os.path.join(work, "driver.py"), "w", encoding="utf-8") as out:
        out.write(PYTHON_DRIVER)
    env = dict(os.environ, PYTHONPATH=os.environ["DOC_PYTHONPATH"])
    result = subprocess.run(["/usr/bin/python3", os.path.join(work, "driver.py"),
                             os.path.join(work, "blocks.json")],
                            env=env, capture_output=True, text=True)
    if result.returncode != 0:
        problem(page, blocks[0].number, "the Python blocks could not run:\n"
                + indent_text(result.stderr))
        return
    for line, text in json.loads(result.stdout):
        problem(page, line, text)


def sql_statements(block):
    """The block's statements, each as (first line, text, shown value or
    None); a statement ends with a line that ends in ';' (before a
    comment), and a meta-command of psql is one line."""
    statements, current, start = [], [], None
    lines = block.lines
    index = 0
    while index < len(lines):
        number, text = lines[index]
        index += 1
        code, _, comment = text.partition("--")
        if not current and not code.strip():
            continue
        if start is None:
            start = number
        current.append(code)
        # A psql meta-command (\copy) is a statement of one line.
        if code.rstrip().endswith(";") or (len(current) == 1 and code.lstrip().startswith("\\")):
            shown = [comment.strip()] if comment.strip() else []
            while index < len(lines) and lines[index][1].strip().startswith("--"):
                shown.append(lines[index][1].strip()[2:].removeprefix(" "))
                index += 1
            statements.append((start, "\n".join(current), shown or None))
            current, start = [], None
    if current and "".join(current).strip():
        statements.append((start, "\n".join(current), None))
    return statements


def run_sql(page, blocks, database):
    psql = os.environ.get("DOC_PSQL")
    if not psql:
        problem(page, blocks[0].number, "no PostgreSQL server for the sql blocks")
        return
    created = subprocess.run([psql, "-X", "-q", "-d", "postgres", "-c",
                              f'CREATE DATABASE "{database}"'],
                             capture_output=True, text=True)
    if created.returncode != 0:
        problem(page, blocks[0].number, "cannot create a database: " + created.stderr)
        return
    script, checks = [], []
    for block in blocks:
        for index, (line, text, shown) in enumerate(sql_statements(block)):
            marker = f"@@@ {len(checks)}"
            script.append(f"\\echo {marker}\n{text}\n")
            checks.append((block, line, shown))
    script.append(f"\\echo @@@ {len(checks)}\n")
    result = subprocess.run([psql, "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                             "-d", database], input="".join(script),
                            capture_output=True, text=True)
    outputs, current = {}, None
    for line in result.stdout.split("\n"):
        marker = re.match(r"^@@@ (\d+)$", line)
        if marker:
            current = int(marker.group(1))
            outputs[current] = []
        elif current is not None:
            outputs[current].append(line)
    block_outputs = {}
    for index, (block, line, shown) in enumerate(checks):
        if index + 1 not in outputs:
            problem(page, line, "the statement failed:\n" + indent_text(result.stderr))
            return
        actual = [l for l in outputs[index]]
        if index + 1 == len(checks) and actual and actual[-1] == "":
            actual.pop()
        block_outputs.setdefault(id(block), (block, []))[1].extend(actual)
        if shown is not None and actual != shown:
            problem(page, line, f"shows {shown}, but psql prints {actual}")
    for block, actual in block_outputs.values():
        compare(page, block, "\n".join(actual) + "\n")


def main():
    top = os.getcwd()
    for number, page in enumerate(sys.argv[1:]):
        by_language = {}
        for block in blocks_of(page):
            if runnable(page, block):
                by_language.setdefault(block.language, []).append(block)
        for language in ("c", "python", "sql", "sh"):
            if language not in by_language:
                continue
            work = tempfile.mkdtemp(prefix="namescore-docs.")
            try:
                if language == "sh":
                    run_sh(page, by_language[language], work)
                elif language == "c":
                    run_c(page, by_language[language], work)
                elif language == "python":
                    run_python(page, by_language[language], work)
                else:
                    run_sql(page, by_language[language], f"page{number}")
            finally:
                os.chdir(top)
                shutil.rmtree(work, ignore_errors=True)
        counted = sum(len(blocks) for blocks in by_language.values())
        print(f"    {page}: {counted} block(s) run")
    for line in problems:
        print("FAIL: " + line)
    if problems:
        print(f"==> {len(problems)} example(s) do not do what their page shows")
        sys.exit(1)


main()
