-- Schema of the suite's database, SQL Server dialect (a real installation).
-- Same tables and the same column order as db/sqlite/schema.sql: rows are
-- read by position, so never reorder, insert or drop a column. The notes on
-- chosen positions stand in the SQLite file.
-- Dates are date, date-times datetime; identity keys int identity; images
-- varbinary(max); text nvarchar. Create the database with a Chinese
-- collation (e.g. Chinese_PRC_CI_AS), then run this file and db/base.sql.
-- Report columns filled from a received study hold its DICOM values (name and
-- patient ID up to 64 characters, sex code as read); parts and sequences grow
-- as templates are appended, hence the wider columns.

create table MR_reports (
  ctid            int identity(1,1) primary key,
  brname          nvarchar(64) null,
  sex             nvarchar(16) null,
  age             float null,
  ageunit         nvarchar(10) null,
  bedid           nvarchar(100) null,
  sectionoffice   nvarchar(50) null,
  utpatientid     nvarchar(50) null,
  inpatientid     nvarchar(50) null,
  pgdate          date null,
  rpdate          date null,
  pgdr            nvarchar(50) null,
  rpdr            nvarchar(50) null,
  facility        nvarchar(50) null,
  times           decimal(10,2) null,
  part            nvarchar(1000) null,
  checktechnique  nvarchar(100) null,
  checkname       nvarchar(1000) null,
  checksymptom    nvarchar(max) null,
  checkconclusion nvarchar(max) null,
  obligate1       float null,
  obligate2       nvarchar(50) null,
  obligate3       nvarchar(50) null,
  obligate4       nvarchar(100) null,
  obligate5       nvarchar(64) null,
  dicompic1       nvarchar(400) null,
  dicompic2       nvarchar(400) null,
  dicompic3       nvarchar(400) null,
  dicompic4       nvarchar(400) null,
  rptimage1       varbinary(max) null,
  rptimage2       varbinary(max) null,
  rptimage3       varbinary(max) null,
  rptimage4       varbinary(max) null,
  obligate6       int null
);
create index MR_reports_rpdate on MR_reports(rpdate);
-- Every report query has an examination-date range; the number is looked up alone.
create index MR_reports_pgdate on MR_reports(pgdate);
create index MR_reports_obligate5 on MR_reports(obligate5);

create table MR_users (
  userid       nvarchar(20) not null primary key,
  username     nvarchar(50) null,
  userpassword nvarchar(255) null,
  qx1 int null default 0,
  qx2 int null default 0,
  qx3 int null default 0,
  qx4 int null default 0,
  qx5 int null default 0,
  qx6 int null default 0,
  qx7 int null default 0,
  qx8 int null default 0
);

create table MR_bgxm (
  xmid nvarchar(10) not null primary key,
  xmmc nvarchar(50) null,
  sjlx nvarchar(20) null
);

create table MR_bodypart (
  partid   int identity(1,1) primary key,
  partname nvarchar(50) null
);

create table MR_assortpart (
  assortid   int identity(1,1) primary key,
  assortname nvarchar(50) null,
  partid     int null
);

create table MR_templet (
  mbid            int identity(1,1) primary key,
  assortid        int null,
  obligate1       nvarchar(50) null,
  obligate2       nvarchar(50) null,
  checkname       nvarchar(1000) null,
  checksymptom    nvarchar(max) null,
  checkconclusion nvarchar(max) null,
  obligate3       nvarchar(50) null,
  obligate4       nvarchar(50) null
);

create table MR_zymc (
  id   int identity(1,1) primary key,
  name nvarchar(255) null,
  fl   nvarchar(50) null
);

create table section (
  ksid   nvarchar(20) not null primary key,
  ksname nvarchar(50) null
);

create table doctor (
  dcid   nvarchar(20) not null primary key,
  dcname nvarchar(50) null,
  ksid   nvarchar(20) null
);

create table MR_checkjs (
  smjsid nvarchar(20) not null primary key,
  smjs   nvarchar(100) null
);

create table MR_checkxl (
  smjsid nvarchar(20) not null primary key,
  smjs   nvarchar(100) null
);

create table MR_zyj (
  zyjid   nvarchar(20) not null primary key,
  zyjname nvarchar(100) null
);

create table yyxx (
  yyid          int identity(1,1) primary key,
  brid          nvarchar(50) null,
  brname        nvarchar(50) null,
  sex           nvarchar(10) null,
  age           float null,
  ageunit       nvarchar(10) null,
  bedid         nvarchar(50) null,
  sectionoffice nvarchar(50) null,
  utpatientid   nvarchar(50) null,
  inpatientid   nvarchar(50) null,
  pgdate        nvarchar(50) null,
  yylx          int null,
  rpdr          nvarchar(50) null,
  sfje          decimal(10,2) null,
  yydate        datetime not null,
  ctid          int null,
  zt            int null default 0,
  bz            nvarchar(255) null,
  djz           nvarchar(50) null,
  sqdoctor      nvarchar(50) null,
  lxfs          nvarchar(100) null,
  lczd          nvarchar(255) null
);
create index yyxx_yydate on yyxx(yylx, yydate);
create index yyxx_ctid on yyxx(ctid);

create table yyuser (
  userid       nvarchar(20) not null primary key,
  username     nvarchar(50) null,
  userpassword nvarchar(255) null,
  userqx       int null
);

create table CT_users (
  userid       nvarchar(20) not null primary key,
  username     nvarchar(50) null,
  userpassword nvarchar(255) null,
  qx1 int null default 0,
  qx2 int null default 0,
  qx3 int null default 0,
  qx4 int null default 0,
  qx5 int null default 0,
  qx6 int null default 0,
  qx7 int null default 0,
  qx8 int null default 0
);

create table XR_users (
  userid       nvarchar(20) not null primary key,
  username     nvarchar(50) null,
  userpassword nvarchar(255) null,
  qx1 int null default 0,
  qx2 int null default 0,
  qx3 int null default 0,
  qx4 int null default 0,
  qx5 int null default 0,
  qx6 int null default 0,
  qx7 int null default 0,
  qx8 int null default 0
);

create table Patient (
  PatientID         nvarchar(64) null,
  PatientUID        int not null primary key,
  PatientsSex       nvarchar(16) null,
  PatientsBirthDate nvarchar(16) null,
  PatientsBirthTime nvarchar(16) null,
  OtherPatientIDs   nvarchar(64) null,
  OtherPatientNames nvarchar(64) null,
  EthnicGroup       nvarchar(16) null,
  PatientComments   nvarchar(255) null,
  PatientsName      nvarchar(64) null
);

create table Study (
  StudyInstanceUID        nvarchar(64) not null primary key,
  PatientUID              int null,
  PatientID               nvarchar(64) null,
  StudyID                 nvarchar(16) null,
  AccessionNumber         nvarchar(16) null,
  ReferringPhysiciansName nvarchar(64) null,
  StudyDescription        nvarchar(64) null,
  InstitutionName         nvarchar(64) null,
  StationName             nvarchar(16) null,
  PatientsSize            nvarchar(16) null,
  PatientsWeight          nvarchar(16) null,
  PatientsAge             nvarchar(8) null,
  Modality                nvarchar(16) null,
  BodyPartExamined        nvarchar(16) null,
  AccessDate              nvarchar(10) null,
  AccessTime              nvarchar(8) null,
  Status                  nvarchar(20) null,
  StudyTime               nvarchar(16) null,
  StudyDate               nvarchar(10) null
);
create index Study_PatientUID on Study(PatientUID);

create table Series (
  SeriesInstanceUID        nvarchar(64) not null primary key,
  ReferencedStudyComponent nvarchar(64) null,
  SeriesNumber             int null,
  Modality                 nvarchar(16) null,
  SeriesDescription        nvarchar(64) null,
  BodyPartExamined         nvarchar(16) null,
  SeriesDate               nvarchar(10) null,
  SeriesTime               nvarchar(16) null
);
create index Series_Study on Series(ReferencedStudyComponent);

create table dcmImage (
  SOPInstanceUID    nvarchar(64) not null primary key,
  SeriesInstanceUID nvarchar(64) null,
  StudyInstanceUID  nvarchar(64) null,
  Modality          nvarchar(16) null,
  ImageNumber       int null,
  SOPClassUID       nvarchar(64) null,
  NumberOfFrames    int null
);
create index dcmImage_Study on dcmImage(StudyInstanceUID);
