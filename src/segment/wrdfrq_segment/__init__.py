"""wrdfrq-segment's modules: the text decoded (decoding), read in pieces of
bounded length (pieces), cut into characters (characters) or words (words,
with jieba), traditional characters converted for the cut (traditional),
the tokens fitted into lines wrdfrq reads whole (fitting), written through a
temporary file (output), in several processes (parallel), with progress
(progress); the command line (cli)."""
