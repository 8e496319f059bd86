/* The administrator's copy of the rights catalogue, every right granted. Runs last so that
   catalogue rows added by any earlier script are copied too. */
INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP)
  SELECT 'admin', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE ORDER BY MAINKEY;
COMMIT;
