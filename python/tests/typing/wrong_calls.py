"""Calls that the types refuse: `mypy --strict` must report each line
marked below, which shows that it checks namescore by its types."""
import namescore

namescore.score(1, "a")  # error: wrong text
namescore.Scorer("a").score(None)  # error: wrong name
namescore.Scorer("a").score_many("a")[0].upper()  # error: an int has no upper
namescore.Scorer("a", scan_limit=1.5)  # error: wrong scan limit
namescore.Scorer("a").reference.encode()  # error: bytes has no encode
namescore.Scorer("a").no_such_call()  # error: no such call
namescore.Scorer("a").score_many(["a"], 80)  # error: the cutoff is keyword-only
namescore.Scorer("a").extract(["a"], limit="5")  # error: wrong limit
namescore.Scorer("a").extract(["a"])[0][0].decode()  # error: the name is a str
namescore.Scorer("a").extract_one(["a"])[1]  # error: the match may be None
namescore.cdist(["a"], ["b"], workers=None)  # error: wrong workers
namescore.Names(["a"], "cp1251")  # error: the encoding is keyword-only
len(namescore.Names(["a"])[0])  # error: a missing name comes back as None
namescore.Names(["a"])[0].encode()  # error: the name may be bytes
namescore.pairs(["a"], ["b"])  # error: the cutoff must be given
namescore.duplicates(["a"], score_cutoff="80")  # error: wrong cutoff
namescore.extract("a", {1: "a"})[0][2].upper()  # error: the key is an int
next(namescore.extract_iter("a", ["b"]))[2].upper()  # error: the key is a position
namescore.groups(namescore.pairs(["a"], ["b"], score_cutoff=1))  # error: no count
namescore.score("a", "b", encoding_errors="surrogateescape")  # error: no such handling
