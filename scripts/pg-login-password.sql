-- Gives a login role its password from a file, where no terminal is there
-- for psql's \password (which asks for it twice and sends only its hash).
-- Run by the server's administrator on the records database:
--   psql -d DATABASE -v ON_ERROR_STOP=1 -v role=alice -v file=alice.password -f scripts/pg-login-password.sql
-- The file's first line is the password: a file of the administrator's that
-- only they may read. psql reads it itself, so that the password is never a
-- word of a command line that others see in the process list.
\set password `head -n 1 -- :'file'`
-- A missing or empty file would clear the role's password.
SELECT :'password' <> '' AS password_given \gset
\if :password_given
ALTER ROLE :"role" PASSWORD :'password';
\else
DO $$BEGIN RAISE EXCEPTION 'the password file holds no password (its first line is the password)'; END$$;
\endif
\unset password
