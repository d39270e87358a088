-- Schema of the suite's database, SQLite dialect (the embedded default and
-- every test). Rows are read by position, so the column order of each table
-- is part of the data model: never reorder, insert or drop a column.
--
-- Types:
--   identity keys   INTEGER PRIMARY KEY AUTOINCREMENT
--   free text       text (SQLite ignores lengths; the SQL Server file holds them)
--   dates           datetext      'yyyy-MM-dd'
--   date-times      datetimetext  'yyyy-MM-dd HH:mm:ss'
--     Both names keep SQLite's TEXT affinity (they contain "TEXT"), so the
--     canonical text is stored and read back byte for byte; a declared
--     date/datetime would get NUMERIC affinity. The SQLite ODBC driver maps
--     declared types by prefix, so it still reports these columns as
--     SQL_TYPE_DATE and SQL_TYPE_TIMESTAMP.
--   money           numeric(10,2) (reported as SQL_DOUBLE by the driver)
--   numbers         real (ages and counts may hold a fraction; whole numbers integer)
--   images          blob

-- Reports: 34 columns. 0 ctid; 1..24 in the order of the report save's
-- insert; 25..28 image references; 29..32 JPEG images; 33 source study.
create table MR_reports (
  ctid            INTEGER PRIMARY KEY AUTOINCREMENT,
  brname          text,
  sex             text,
  age             real,
  ageunit         text,
  bedid           text,            -- contact of the patient
  sectionoffice   text,            -- requesting department
  utpatientid     text,            -- requesting doctor
  inpatientid     text,            -- inpatient number
  pgdate          datetext,        -- examination date
  rpdate          datetext,        -- report date (insert only)
  pgdr            text,            -- reviewing doctor
  rpdr            text,            -- report doctor, owner of the report
  facility        text,            -- workstation that saved last
  times           numeric(10,2),   -- fee
  part            text,
  checktechnique  text,
  checkname       text,            -- scan sequence(s)
  checksymptom    text,            -- findings
  checkconclusion text,            -- diagnosis
  obligate1       real,            -- number of examinations
  obligate2       text,            -- bed number
  obligate3       text,            -- outpatient number
  obligate4       text,            -- contrast agent
  obligate5       text,            -- examination number
  dicompic1       text,
  dicompic2       text,
  dicompic3       text,
  dicompic4       text,
  rptimage1       blob,
  rptimage2       blob,
  rptimage3       blob,
  rptimage4       blob,
  obligate6       integer          -- PatientUID of the source study, 0 none
);
create index MR_reports_rpdate on MR_reports(rpdate);
-- Every report query has an examination-date range; the number is looked up alone.
create index MR_reports_pgdate on MR_reports(pgdate);
create index MR_reports_obligate5 on MR_reports(obligate5);

-- Report workstation users; rows are inserted by position (11 columns).
-- userpassword: Null, plain text of old rows, or a PBKDF2 password record.
create table MR_users (
  userid       text PRIMARY KEY,
  username     text,
  userpassword text,
  qx1 integer default 0,
  qx2 integer default 0,
  qx3 integer default 0,
  qx4 integer default 0,
  qx5 integer default 0,
  qx6 integer default 0,
  qx7 integer default 0,
  qx8 integer default 0
);

-- The 23 report item captions, read in xmid order (xmid is text: "01".."23").
create table MR_bgxm (
  xmid text PRIMARY KEY,
  xmmc text,
  sjlx text
);

create table MR_bodypart (
  partid   INTEGER PRIMARY KEY AUTOINCREMENT,
  partname text
);

-- partid is always addressed by name; it stands last by our choice.
create table MR_assortpart (
  assortid   INTEGER PRIMARY KEY AUTOINCREMENT,
  assortname text,
  partid     integer
);

-- Exactly nine columns. Positions 0, 4, 5, 6 are fixed; assortid is read by
-- name only and we put it at 1. Positions 2, 3, 7 and 8 are reserve columns
-- that the suite never reads or writes (Null by default).
create table MR_templet (
  mbid            INTEGER PRIMARY KEY AUTOINCREMENT,
  assortid        integer,
  obligate1       text,
  obligate2       text,
  checkname       text,
  checksymptom    text,
  checkconclusion text,
  obligate3       text,
  obligate4       text
);

-- Phrase bank.
create table MR_zymc (
  id   INTEGER PRIMARY KEY AUTOINCREMENT,
  name text,
  fl   text
);

-- Dictionaries: exactly two (doctor: three) columns, inserted by position.
-- Keys are typed text; we make them primary keys so a duplicate is refused.
-- ksid is text holding a whole number (doctor.ksid holds the same text).
create table section (
  ksid   text PRIMARY KEY,
  ksname text
);

create table doctor (
  dcid   text PRIMARY KEY,
  dcname text,
  ksid   text
);

create table MR_checkjs (
  smjsid text PRIMARY KEY,
  smjs   text
);

create table MR_checkxl (
  smjsid text PRIMARY KEY,
  smjs   text
);

create table MR_zyj (
  zyjid   text PRIMARY KEY,
  zyjname text
);

-- Appointments. Positions 11, 15 and 17 are read by no one: we put the
-- named-only columns yylx at 11 and ctid at 15, and a free remark bz at 17.
-- Department name goes to bedid and the bed to sectionoffice (crosswise).
create table yyxx (
  yyid          INTEGER PRIMARY KEY AUTOINCREMENT,
  brid          text,
  brname        text,
  sex           text,
  age           real,
  ageunit       text,
  bedid         text,            -- department name
  sectionoffice text,            -- bed
  utpatientid   text,            -- inpatient number
  inpatientid   text,            -- outpatient number
  pgdate        text,            -- examination date as typed
  yylx          integer,         -- 1 CT, 2 X-ray, 3 MR
  rpdr          text,            -- appointment doctor
  sfje          numeric(10,2),   -- fee
  yydate        datetimetext not null,   -- registration moment
  ctid          integer,         -- report made for the appointment
  zt            integer default 0,
  bz            text,
  djz           text,            -- registrar
  sqdoctor      text,            -- requesting doctor
  lxfs          text,            -- contact
  lczd          text             -- clinical diagnosis
);
create index yyxx_yydate on yyxx(yylx, yydate);
create index yyxx_ctid on yyxx(ctid);

-- Appointment workstation users.
create table yyuser (
  userid       text PRIMARY KEY,
  username     text,
  userpassword text,
  userqx       integer           -- 1 administrator, 2 ordinary user
);

-- User lists of the CT and X-ray departments; only position 1 (the name) is
-- read. We give them the shape of MR_users.
create table CT_users (
  userid       text PRIMARY KEY,
  username     text,
  userpassword text,
  qx1 integer default 0,
  qx2 integer default 0,
  qx3 integer default 0,
  qx4 integer default 0,
  qx5 integer default 0,
  qx6 integer default 0,
  qx7 integer default 0,
  qx8 integer default 0
);

create table XR_users (
  userid       text PRIMARY KEY,
  username     text,
  userpassword text,
  qx1 integer default 0,
  qx2 integer default 0,
  qx3 integer default 0,
  qx4 integer default 0,
  qx5 integer default 0,
  qx6 integer default 0,
  qx7 integer default 0,
  qx8 integer default 0
);

-- Received studies, written by the DICOM receiver. "select * from Patient
-- a,Study b" is read by position: 0 the leading column of Patient (used as the
-- examination number: PatientID), 2 sex code, 9 patient name, then Study from
-- position 10: 21 PatientsAge, 28 examination date (StudyDate). The other
-- columns are ours to choose; they are read by name or not at all.
create table Patient (
  PatientID         text,          -- 0
  PatientUID        INTEGER PRIMARY KEY,   -- 1, the patient key (32-bit)
  PatientsSex       text,          -- 2  DICOM code M, F, O
  PatientsBirthDate text,          -- 3
  PatientsBirthTime text,          -- 4
  OtherPatientIDs   text,          -- 5
  OtherPatientNames text,          -- 6
  EthnicGroup       text,          -- 7
  PatientComments   text,          -- 8
  PatientsName      text           -- 9
);

create table Study (
  StudyInstanceUID        text PRIMARY KEY,  -- 10 in the joined row
  PatientUID              integer,           -- 11
  PatientID               text,              -- 12 folder below [input] dir
  StudyID                 text,              -- 13
  AccessionNumber         text,              -- 14
  ReferringPhysiciansName text,              -- 15
  StudyDescription        text,              -- 16
  InstitutionName         text,              -- 17
  StationName             text,              -- 18
  PatientsSize            text,              -- 19
  PatientsWeight          text,              -- 20
  PatientsAge             text,              -- 21 DICOM age string, e.g. 045Y
  Modality                text,              -- 22
  BodyPartExamined        text,              -- 23
  AccessDate              text,              -- 24 'yyyy-MM-dd', compared as text
  AccessTime              text,              -- 25 'HH:mm:ss'
  Status                  text,              -- 26 ctid of its report as text, or Null
  StudyTime               text,              -- 27
  StudyDate               text               -- 28 examination date 'yyyy-MM-dd'
);
create index Study_PatientUID on Study(PatientUID);

create table Series (
  SeriesInstanceUID        text PRIMARY KEY,
  ReferencedStudyComponent text,   -- StudyInstanceUID of its study
  SeriesNumber             integer,
  Modality                 text,
  SeriesDescription        text,
  BodyPartExamined         text,
  SeriesDate               text,
  SeriesTime               text
);
create index Series_Study on Series(ReferencedStudyComponent);

create table dcmImage (
  SOPInstanceUID    text PRIMARY KEY,
  SeriesInstanceUID text,
  StudyInstanceUID  text,
  Modality          text,
  ImageNumber       integer,
  SOPClassUID       text,
  NumberOfFrames    integer
);
create index dcmImage_Study on dcmImage(StudyInstanceUID);
