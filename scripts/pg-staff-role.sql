-- Once per records database, run by the server's administrator on it
-- (psql -d DATABASE -v ON_ERROR_STOP=1 -f scripts/pg-staff-role.sql):
-- the group role brevwin_staff owns every table the programs make there
-- (their sessions act as it: BREVWIN.INI PgRole, the layout script's
-- --pg-role), and each user's login role is a member of it. Nobody else
-- reaches the database.
-- Two runs may meet, on one database or on two. The runs on one database take
-- turns (the server refuses two changes of one database's rights at once):
-- the lock is the transaction's and goes with it.
BEGIN;
DO $$BEGIN PERFORM pg_advisory_xact_lock(7346001); END$$;
-- The role is the server's: a second records database finds it made, or
-- being made by a run on another database at this moment.
DO $$BEGIN CREATE ROLE brevwin_staff NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$;
REVOKE ALL ON DATABASE :"DBNAME" FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE :"DBNAME" TO brevwin_staff;
REVOKE ALL ON SCHEMA public FROM PUBLIC;
GRANT USAGE, CREATE ON SCHEMA public TO brevwin_staff;
COMMIT;
