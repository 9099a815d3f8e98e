-- Shared by every PostgreSQL database of the suite; run before its own DDL.
-- Text keys compare without regard to case, as on the suite's server: text
-- columns are CITEXT, in the Spanish collation "es-x-icu" (accented letters
-- beside their base letter, Ñ after N; the ICU collation the program's own
-- SQLite collation uses). Their lengths are kept by CHECK constraints named
-- len_<table>_<column> whose function raises SQLSTATE 22001, the state a
-- too-long VARCHAR gives, so the client reports "value too long" (8152).
-- LTRIM and RTRIM keep CITEXT, so a trimmed key still compares without case
-- and the expression index serves the code check.

CREATE EXTENSION IF NOT EXISTS citext;

CREATE OR REPLACE FUNCTION ferolin_largo(valor TEXT, maximo INTEGER) RETURNS BOOLEAN
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF length(valor) > maximo THEN
    RAISE EXCEPTION 'value too long for type character varying(%)', maximo
      USING ERRCODE = '22001';
  END IF;
  RETURN TRUE;
END
$$;

CREATE OR REPLACE FUNCTION ltrim(valor CITEXT) RETURNS CITEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.ltrim(valor::TEXT)::CITEXT $$;
CREATE OR REPLACE FUNCTION rtrim(valor CITEXT) RETURNS CITEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.rtrim(valor::TEXT)::CITEXT $$;

-- What T-SQL statements need from the server to keep their meaning; the
-- client's adapter writes calls to these (see its rules for PostgreSQL).

-- + joins text, as on the suite's server; with a number the text becomes a
-- number; a date moves by days. PostgreSQL picks the operator by the
-- operands' types where the statement alone does not tell them.
CREATE OR REPLACE FUNCTION ferolin_join(a CITEXT, b CITEXT) RETURNS CITEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT (a::TEXT || b::TEXT)::CITEXT $$;
CREATE OR REPLACE FUNCTION ferolin_join(a TEXT, b TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a || b $$;
CREATE OR REPLACE FUNCTION ferolin_add(a NUMERIC, b CITEXT) RETURNS NUMERIC
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a + b::TEXT::NUMERIC $$;
CREATE OR REPLACE FUNCTION ferolin_add(a CITEXT, b NUMERIC) RETURNS NUMERIC
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a::TEXT::NUMERIC + b $$;
CREATE OR REPLACE FUNCTION ferolin_subtract(a NUMERIC, b CITEXT) RETURNS NUMERIC
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a - b::TEXT::NUMERIC $$;
CREATE OR REPLACE FUNCTION ferolin_subtract(a CITEXT, b NUMERIC) RETURNS NUMERIC
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a::TEXT::NUMERIC - b $$;
CREATE OR REPLACE FUNCTION ferolin_add_days(a TIMESTAMP, b NUMERIC) RETURNS TIMESTAMP
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a + b * INTERVAL '1 day' $$;
CREATE OR REPLACE FUNCTION ferolin_add_days(a NUMERIC, b TIMESTAMP) RETURNS TIMESTAMP
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT b + a * INTERVAL '1 day' $$;
CREATE OR REPLACE FUNCTION ferolin_subtract_days(a TIMESTAMP, b NUMERIC) RETURNS TIMESTAMP
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a - b * INTERVAL '1 day' $$;

DO $$
DECLARE
  op RECORD;
BEGIN
  FOR op IN SELECT * FROM (VALUES
      ('+', 'citext', 'citext', 'ferolin_join'), ('+', 'text', 'text', 'ferolin_join'),
      ('+', 'numeric', 'citext', 'ferolin_add'), ('+', 'citext', 'numeric', 'ferolin_add'),
      ('-', 'numeric', 'citext', 'ferolin_subtract'),
      ('-', 'citext', 'numeric', 'ferolin_subtract'),
      ('+', 'timestamp', 'numeric', 'ferolin_add_days'),
      ('+', 'numeric', 'timestamp', 'ferolin_add_days'),
      ('-', 'timestamp', 'numeric', 'ferolin_subtract_days')) AS o(name, l, r, fn)
  LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator
                   WHERE oprname = op.name AND oprleft = op.l::regtype
                     AND oprright = op.r::regtype) THEN
      EXECUTE format('CREATE OPERATOR %s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s)',
                     op.name, op.l, op.r, op.fn);
    END IF;
  END LOOP;
END
$$;

-- DATEDIFF: the part's boundaries crossed from a to b (weeks start on Sunday).
CREATE OR REPLACE FUNCTION ferolin_datediff(part TEXT, a TIMESTAMP, b TIMESTAMP) RETURNS BIGINT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE part
    WHEN 'year' THEN EXTRACT(YEAR FROM b)::BIGINT - EXTRACT(YEAR FROM a)::BIGINT
    WHEN 'quarter' THEN (EXTRACT(YEAR FROM b)::BIGINT * 4 + EXTRACT(QUARTER FROM b)::BIGINT)
                      - (EXTRACT(YEAR FROM a)::BIGINT * 4 + EXTRACT(QUARTER FROM a)::BIGINT)
    WHEN 'month' THEN (EXTRACT(YEAR FROM b)::BIGINT * 12 + EXTRACT(MONTH FROM b)::BIGINT)
                    - (EXTRACT(YEAR FROM a)::BIGINT * 12 + EXTRACT(MONTH FROM a)::BIGINT)
    WHEN 'week' THEN floor((b::DATE - DATE '1900-01-07') / 7.0)::BIGINT
                   - floor((a::DATE - DATE '1900-01-07') / 7.0)::BIGINT
    WHEN 'hour' THEN floor(EXTRACT(EPOCH FROM date_trunc('hour', b)) / 3600)::BIGINT
                   - floor(EXTRACT(EPOCH FROM date_trunc('hour', a)) / 3600)::BIGINT
    WHEN 'minute' THEN floor(EXTRACT(EPOCH FROM date_trunc('minute', b)) / 60)::BIGINT
                     - floor(EXTRACT(EPOCH FROM date_trunc('minute', a)) / 60)::BIGINT
    WHEN 'second' THEN floor(EXTRACT(EPOCH FROM date_trunc('second', b)))::BIGINT
                     - floor(EXTRACT(EPOCH FROM date_trunc('second', a)))::BIGINT
    ELSE (b::DATE - a::DATE)::BIGINT  -- day, dayofyear, weekday
  END
$$;

-- CONVERT(<text type>, x, style): a date in the style's layout (given as
-- to_char's), anything else as its text.
CREATE OR REPLACE FUNCTION ferolin_text(x TIMESTAMP, layout TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT to_char(x, layout) $$;
CREATE OR REPLACE FUNCTION ferolin_text(x DATE, layout TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT to_char(x, layout) $$;
CREATE OR REPLACE FUNCTION ferolin_text(x TEXT, layout TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION ferolin_text(x NUMERIC, layout TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT x::TEXT $$;
CREATE OR REPLACE FUNCTION ferolin_text(x DOUBLE PRECISION, layout TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT x::TEXT $$;

-- Text read as a date the way the server reads it: yyyy-mm-dd, yyyymmdd and
-- yyyy-mm-ddThh:mi:ss in every style, day first for dd/mm/yyyy (month first
-- in the styles that say so), an optional time; SQLSTATE 22007 otherwise.
CREATE OR REPLACE FUNCTION ferolin_date(x TEXT, style INTEGER) RETURNS TIMESTAMP
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  m TEXT[];
  t TEXT := btrim(x);
  d TEXT;
  tm TEXT := '00:00:00';
  y INTEGER;
  mo INTEGER;
  dd INTEGER;
BEGIN
  m := regexp_match(t, '^([0-9./-]*)(?:[ T]+([0-9]{1,2}:[0-9]{2}(?::[0-9]{2}(?:[.:][0-9]+)?)?))?$');
  IF m IS NULL THEN
    m := regexp_match(t, '^()([0-9]{1,2}:[0-9]{2}(?::[0-9]{2}(?:[.:][0-9]+)?)?)$');
  END IF;
  IF m IS NULL THEN
    RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'
      USING ERRCODE = '22007';
  END IF;
  d := m[1];
  IF m[2] IS NOT NULL THEN
    tm := regexp_replace(m[2], '^([0-9]+:[0-9]+:[0-9]+)[.:][0-9]+$', '\1');
  END IF;
  IF d = '' THEN
    y := 1900; mo := 1; dd := 1;
  ELSIF d ~ '^[0-9]{8}$' THEN
    y := substr(d, 1, 4)::INTEGER; mo := substr(d, 5, 2)::INTEGER; dd := substr(d, 7, 2)::INTEGER;
  ELSIF d ~ '^[0-9]{4}([./-])[0-9]{1,2}\1[0-9]{1,2}$' THEN
    m := regexp_match(d, '^([0-9]{4}).([0-9]{1,2}).([0-9]{1,2})$');
    y := m[1]::INTEGER; mo := m[2]::INTEGER; dd := m[3]::INTEGER;
  ELSIF d ~ '^[0-9]{1,2}([./-])[0-9]{1,2}\1([0-9]{2}|[0-9]{4})$' THEN
    m := regexp_match(d, '^([0-9]{1,2}).([0-9]{1,2}).([0-9]+)$');
    IF style % 100 IN (1, 10) THEN
      mo := m[1]::INTEGER; dd := m[2]::INTEGER;
    ELSE
      dd := m[1]::INTEGER; mo := m[2]::INTEGER;
    END IF;
    y := m[3]::INTEGER;
    IF length(m[3]) = 2 THEN y := CASE WHEN y < 50 THEN 2000 + y ELSE 1900 + y END; END IF;
  ELSE
    RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'
      USING ERRCODE = '22007';
  END IF;
  RETURN make_date(y, mo, dd) + tm::TIME;
EXCEPTION
  WHEN datetime_field_overflow OR invalid_datetime_format OR data_exception THEN
    RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'
      USING ERRCODE = '22007';
END
$$;

-- CHARINDEX: where the text is found, letter case ignored; 0 when it is not.
CREATE OR REPLACE FUNCTION ferolin_charindex(needle TEXT, hay TEXT, start INTEGER DEFAULT 1)
RETURNS INTEGER LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN needle = '' THEN 0
    ELSE COALESCE(NULLIF(strpos(lower(substr(hay, greatest(start, 1))), lower(needle)), 0)
                  + greatest(start, 1) - 1, 0) END
$$;

-- LIKE with T-SQL's patterns when the pattern is only known at run time:
-- %, _, [abc], [a-c] (in Spanish order, so it takes "á"), [^x], an optional
-- escape character; letter case and the value's trailing blanks ignored.
CREATE OR REPLACE FUNCTION ferolin_like_class(cls TEXT) RETURNS TEXT
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  out TEXT := '';
  i INTEGER := 1;
  n INTEGER := length(cls);
  lo TEXT;
  hi TEXT;
  k INTEGER;
BEGIN
  WHILE i <= n LOOP
    IF i + 2 <= n AND substr(cls, i + 1, 1) = '-' THEN
      lo := lower(substr(cls, i, 1));
      hi := lower(substr(cls, i + 2, 1));
      FOR k IN 32..591 LOOP
        CONTINUE WHEN k BETWEEN 127 AND 160;
        IF lower(chr(k)) COLLATE "es-x-icu" >= lo AND lower(chr(k)) COLLATE "es-x-icu" <= hi THEN
          out := out || chr(k);
        END IF;
      END LOOP;
      i := i + 3;
    ELSE
      out := out || substr(cls, i, 1);
      i := i + 1;
    END IF;
  END LOOP;
  RETURN regexp_replace(out, '([\\\[\]^-])', '\\\1', 'g');
END
$$;

CREATE OR REPLACE FUNCTION ferolin_like(val TEXT, pattern TEXT, esc TEXT) RETURNS BOOLEAN
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  re TEXT := '^';
  i INTEGER := 1;
  n INTEGER := length(pattern);
  c TEXT;
  j INTEGER;
  cls TEXT;
BEGIN
  IF val IS NULL OR pattern IS NULL THEN RETURN NULL; END IF;
  WHILE i <= n LOOP
    c := substr(pattern, i, 1);
    IF esc IS NOT NULL AND c = esc AND i < n THEN
      i := i + 1;
      re := re || regexp_replace(substr(pattern, i, 1), '([\\^$.|?*+()\[\]{}])', '\\\1', 'g');
    ELSIF c = '%' THEN
      re := re || '.*';
    ELSIF c = '_' THEN
      re := re || '.';
    ELSIF c = '[' AND strpos(substr(pattern, i + 2), ']') > 0 THEN
      j := i + 1 + strpos(substr(pattern, i + 2), ']');
      cls := substr(pattern, i + 1, j - i - 1);
      IF left(cls, 1) = '^' THEN
        re := re || '[^' || ferolin_like_class(substr(cls, 2)) || ']';
      ELSE
        re := re || '[' || ferolin_like_class(cls) || ']';
      END IF;
      i := j;
    ELSE
      re := re || regexp_replace(c, '([\\^$.|?*+()\[\]{}])', '\\\1', 'g');
    END IF;
    i := i + 1;
  END LOOP;
  RETURN val ~* (re || ' *$');
END
$$;
