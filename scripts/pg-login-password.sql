-- Gives a login role its password from a file, where no terminal is there
-- for psql's \password (which asks for it twice and sends only its hash).
-- Run by the server's administrator on the records database:
--   psql -d DATABASE -v ON_ERROR_STOP=1 -v role=alice -v file=alice.password -f scripts/pg-login-password.sql
-- The file's first line is the password: a file of the administrator's that
-- only they may read. psql reads it itself, so that the password is never a
-- word of a command line that others see in the process list.
-- The line is read as the programs read it: it ends at a carriage return
-- (a file written on Windows) as at a line feed.
\set password `head -n 1 -- :'file' | sed 's/\r.*//'`
-- A missing or empty file would clear the role's password; a line shaped
-- like a stored hash would be stored as it stands, as the hash of some other
-- password.
SELECT :'password' <> '' AS password_given,
       :'password' ~ '^md5[0-9a-f]{32}$' OR :'password' LIKE 'SCRAM-SHA-256$%' AS hash_shaped \gset
\if :hash_shaped
DO $$BEGIN RAISE EXCEPTION 'the password file''s first line is shaped like a stored password hash (md5... or SCRAM-SHA-256$...), which the server would keep as the hash: give the password itself'; END$$;
\elif :password_given
ALTER ROLE :"role" PASSWORD :'password';
\else
DO $$BEGIN RAISE EXCEPTION 'the password file holds no password (its first line is the password)'; END$$;
\endif
\unset password
