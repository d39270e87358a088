-- Demo rows for a fresh demo database, on top of base.sql. SQLite only: the
-- dates are computed when the database is created (date('now','localtime'),
-- which the builder replaces by the one day it builds for), so the demo
-- always shows today's and yesterday's work, in the canonical
-- text forms 'yyyy-MM-dd' and 'yyyy-MM-dd HH:mm:ss'. Multi-line texts use
-- CR LF line ends. No demo account has a password.

-- Users of the report workstation (admin comes from base.sql).
insert into MR_users values ('wang', '王建国', null, 1, 1, 0, 1, 0, 1, 1, 0);
insert into MR_users values ('li',   '李淑芬', null, 1, 0, 0, 0, 0, 0, 1, 0);

-- Users of the appointment workstation and the user lists it offers.
insert into yyuser values ('djy', '登记员', null, 2);
insert into CT_users values ('ct01', '陈志远', null, 1, 1, 0, 0, 0, 0, 1, 0);
insert into CT_users values ('ct02', '林晓燕', null, 1, 1, 0, 0, 0, 0, 1, 0);
insert into XR_users values ('xr01', '何建平', null, 1, 1, 0, 0, 0, 0, 1, 0);
insert into XR_users values ('xr02', '马丽娟', null, 1, 1, 0, 0, 0, 0, 1, 0);

-- Dictionaries.
insert into section values ('1', '放射科');
insert into section values ('2', '神经内科');
insert into section values ('3', '骨科');
insert into section values ('4', '普外科');
insert into section values ('5', '急诊科');

insert into doctor values ('01', '张明', '2');
insert into doctor values ('02', '刘洋', '2');
insert into doctor values ('03', '赵强', '3');
insert into doctor values ('04', '王芳', '4');
insert into doctor values ('05', '孙磊', '5');

insert into MR_checkjs values ('1', '平扫');
insert into MR_checkjs values ('2', '平扫+增强');
insert into MR_checkjs values ('3', '增强扫描');
insert into MR_checkjs values ('4', 'MRA');

insert into MR_checkxl values ('1', 'T1WI');
insert into MR_checkxl values ('2', 'T2WI');
insert into MR_checkxl values ('3', 'FLAIR');
insert into MR_checkxl values ('4', 'DWI');
insert into MR_checkxl values ('5', 'T2WI-FS');

insert into MR_zyj values ('1', '钆喷酸葡胺');
insert into MR_zyj values ('2', '钆特酸葡胺');
insert into MR_zyj values ('3', '无');

-- Examination parts, their classes and templates.
insert into MR_bodypart (partid, partname) values (1, '头颅');
insert into MR_bodypart (partid, partname) values (2, '颈椎');
insert into MR_bodypart (partid, partname) values (3, '腰椎');
insert into MR_bodypart (partid, partname) values (4, '膝关节');
insert into MR_bodypart (partid, partname) values (5, '上腹部');

insert into MR_assortpart (assortid, assortname, partid) values (1, '正常', 1);
insert into MR_assortpart (assortid, assortname, partid) values (2, '脑梗塞', 1);
insert into MR_assortpart (assortid, assortname, partid) values (3, '颈椎病', 2);
insert into MR_assortpart (assortid, assortname, partid) values (4, '椎间盘突出', 3);
insert into MR_assortpart (assortid, assortname, partid) values (5, '半月板损伤', 4);

insert into MR_templet (mbid, assortid, checkname, checksymptom, checkconclusion) values (1, 1,
  'T1WI、T2WI、FLAIR',
  '脑实质内未见异常信号影，灰白质分界清楚。' || char(13) || char(10) ||
  '脑室系统大小、形态正常，脑沟、脑裂未见增宽，中线结构居中。',
  '头颅MR平扫未见明显异常。');
insert into MR_templet (mbid, assortid, checkname, checksymptom, checkconclusion) values (2, 2,
  'T1WI、T2WI、FLAIR、DWI',
  '左侧基底节区见斑片状长T1长T2信号影，FLAIR呈高信号，DWI呈高信号。' || char(13) || char(10) ||
  '脑室系统未见扩大，中线结构居中。',
  '左侧基底节区急性脑梗塞。');
insert into MR_templet (mbid, assortid, checkname, checksymptom, checkconclusion) values (3, 3,
  'T1WI、T2WI',
  '颈椎生理曲度变直，C4/5、C5/6椎间盘T2WI信号减低，向后突出，硬膜囊受压。',
  '颈椎退行性变；C4/5、C5/6椎间盘突出。');
insert into MR_templet (mbid, assortid, checkname, checksymptom, checkconclusion) values (4, 4,
  'T1WI、T2WI、T2WI-FS',
  'L4/5椎间盘T2WI信号减低，向左后方突出，左侧神经根受压。',
  'L4/5椎间盘突出（左后型）。');
insert into MR_templet (mbid, assortid, checkname, checksymptom, checkconclusion) values (5, 5,
  null,
  '内侧半月板后角见线状高信号影达关节面。',
  '内侧半月板后角撕裂（III度）。');

-- Phrase bank.
insert into MR_zymc (name, fl) values ('未见明显异常', 'wj');
insert into MR_zymc (name, fl) values ('长T1长T2信号影', 'ct');
insert into MR_zymc (name, fl) values ('中线结构居中', 'zx');
insert into MR_zymc (name, fl) values ('椎间盘突出', 'zjp');
insert into MR_zymc (name, fl) values ('建议结合临床及增强扫描', null);

-- Received studies: patients 1001..1003 today, 1004 and 1005 yesterday.
-- 1003 and 1005 have reports (Status holds the report id as text).
insert into Patient (PatientID, PatientUID, PatientsSex, PatientsBirthDate, PatientsName)
  values ('MR1001', 1001, 'F', '19810312', '陈静');
insert into Patient (PatientID, PatientUID, PatientsSex, PatientsBirthDate, PatientsName)
  values ('MR1002', 1002, 'M', '19940705', '孙伟');
insert into Patient (PatientID, PatientUID, PatientsSex, PatientsBirthDate, PatientsName)
  values ('MR1003', 1003, 'F', '19590120', '吴敏');
insert into Patient (PatientID, PatientUID, PatientsSex, PatientsBirthDate, PatientsName)
  values ('MR1004', 1004, 'O', '20180611', '郑涛');
insert into Patient (PatientID, PatientUID, PatientsSex, PatientsBirthDate, PatientsName)
  values ('MR1005', 1005, 'M', '19980902', '黄磊');

insert into Study (StudyInstanceUID, PatientUID, PatientID, StudyID, StudyDescription, PatientsAge,
                   Modality, BodyPartExamined, AccessDate, AccessTime, Status, StudyTime, StudyDate)
  values ('1.2.826.0.1.3680043.9.7001.1001', 1001, 'MR1001', '1', '头颅平扫', '045Y',
          'MR', 'HEAD', date('now','localtime'), '08:12:40', null, '080512', date('now','localtime'));
insert into Study (StudyInstanceUID, PatientUID, PatientID, StudyID, StudyDescription, PatientsAge,
                   Modality, BodyPartExamined, AccessDate, AccessTime, Status, StudyTime, StudyDate)
  values ('1.2.826.0.1.3680043.9.7001.1002', 1002, 'MR1002', '2', '腰椎平扫', '032Y',
          'MR', 'LSPINE', date('now','localtime'), '09:30:05', null, '092210', date('now','localtime'));
insert into Study (StudyInstanceUID, PatientUID, PatientID, StudyID, StudyDescription, PatientsAge,
                   Modality, BodyPartExamined, AccessDate, AccessTime, Status, StudyTime, StudyDate)
  values ('1.2.826.0.1.3680043.9.7001.1003', 1003, 'MR1003', '3', '头颅平扫+DWI', '067Y',
          'MR', 'HEAD', date('now','localtime'), '10:02:51', '4', '095530', date('now','localtime'));
insert into Study (StudyInstanceUID, PatientUID, PatientID, StudyID, StudyDescription, PatientsAge,
                   Modality, BodyPartExamined, AccessDate, AccessTime, Status, StudyTime, StudyDate)
  values ('1.2.826.0.1.3680043.9.7001.1004', 1004, 'MR1004', '4', '膝关节平扫', '008Y',
          'MR', 'KNEE', date('now','localtime','-1 day'), '15:40:00', null, '153302', date('now','localtime','-1 day'));
insert into Study (StudyInstanceUID, PatientUID, PatientID, StudyID, StudyDescription, PatientsAge,
                   Modality, BodyPartExamined, AccessDate, AccessTime, Status, StudyTime, StudyDate)
  values ('1.2.826.0.1.3680043.9.7001.1005', 1005, 'MR1005', '5', '颈椎平扫', '028Y',
          'MR', 'CSPINE', date('now','localtime','-1 day'), '16:20:18', '3', '161145', date('now','localtime','-1 day'));

-- Two series per study, three images per series.
insert into Series (SeriesInstanceUID, ReferencedStudyComponent, SeriesNumber, Modality, SeriesDescription, SeriesDate)
  select StudyInstanceUID || '.1', StudyInstanceUID, 1, 'MR', 'T1WI', StudyDate from Study;
insert into Series (SeriesInstanceUID, ReferencedStudyComponent, SeriesNumber, Modality, SeriesDescription, SeriesDate)
  select StudyInstanceUID || '.2', StudyInstanceUID, 2, 'MR', 'T2WI', StudyDate from Study;
insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality, ImageNumber, SOPClassUID, NumberOfFrames)
  select s.SeriesInstanceUID || '.' || n.k, s.SeriesInstanceUID, s.ReferencedStudyComponent, 'MR', n.k,
         '1.2.840.10008.5.1.4.1.1.4', 1
  from Series s, (select 1 as k union all select 2 union all select 3) n;

-- Reports. 1: short, today, from the first MR appointment; 2: long, today;
-- 3: yesterday, from study 1005; 4: today, from study 1003.
insert into MR_reports (ctid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid,
    pgdate, rpdate, pgdr, rpdr, facility, times, part, checktechnique, checkname, checksymptom,
    checkconclusion, obligate1, obligate2, obligate3, obligate4, obligate5, obligate6)
  values (1, '李国华', '男', 52, '岁', '13800000001', '神经内科', '张明', 'ZY2001',
    date('now','localtime'), date('now','localtime'), null, '系统管理员', 'MR-1', 600,
    '头颅', '平扫', 'T1WI、T2WI、FLAIR',
    '脑实质内未见异常信号影，灰白质分界清楚。' || char(13) || char(10) ||
    '脑室系统大小、形态正常，中线结构居中。',
    '头颅MR平扫未见明显异常。', 1, '12', null, '无', 'MR0001', 0);

insert into MR_reports (ctid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid,
    pgdate, rpdate, pgdr, rpdr, facility, times, part, checktechnique, checkname, checksymptom,
    checkconclusion, obligate1, obligate2, obligate3, obligate4, obligate5, obligate6)
  values (2, '周秀兰', '女', 61, '岁', '13800000002', '神经内科', '刘洋', 'ZY2002',
    date('now','localtime'), date('now','localtime'), '系统管理员', '王建国', 'MR-1', 1250.5,
    '头颅,颈椎', '平扫+增强', 'T1WI、T2WI、FLAIR、DWI、增强T1WI',
    '头颅：左侧基底节区及放射冠区见多发斑片状长T1长T2信号影，边界欠清，FLAIR序列呈高信号，DWI序列呈明显高信号，ADC图呈低信号，' ||
    '提示弥散受限；双侧侧脑室旁白质区见多发斑点状长T2信号影，FLAIR呈高信号，DWI未见弥散受限。增强扫描左侧基底节区病灶可见轻度脑回样强化，' ||
    '余脑实质内未见异常强化灶。脑室系统未见明显扩大，脑沟、脑裂稍增宽，中线结构居中。双侧颞叶内侧结构对称，海马体积未见明显缩小。' ||
    char(13) || char(10) ||
    '脑干及小脑形态、信号未见异常，桥小脑角区未见占位征象。垂体形态、大小正常，信号均匀，垂体柄居中。双侧眼眶及视神经未见异常。' ||
    '鼻窦：双侧上颌窦黏膜稍增厚，呈长T2信号，窦腔内未见液平面。双侧乳突气房信号未见异常。' ||
    char(13) || char(10) ||
    '颈椎：颈椎生理曲度变直，序列连续，椎体边缘骨质增生变尖。C3/4、C4/5、C5/6椎间盘T2WI信号减低，分别向后方突出，' ||
    '相应水平硬膜囊前缘受压，C5/6水平脊髓前缘轻度受压，脊髓内未见异常信号影。双侧椎间孔未见明显狭窄，黄韧带未见明显增厚。' ||
    '椎旁软组织未见异常信号影及肿块。增强扫描颈髓及椎管内未见异常强化。',
    '1、左侧基底节区及放射冠区急性期脑梗塞，请结合临床。' || char(13) || char(10) ||
    '2、双侧侧脑室旁白质区多发缺血灶；轻度脑萎缩。' || char(13) || char(10) ||
    '3、双侧上颌窦炎症。' || char(13) || char(10) ||
    '4、颈椎退行性变；C3/4、C4/5、C5/6椎间盘突出，C5/6水平脊髓轻度受压。建议随访复查。',
    2, '21', 'MZ3002', '钆喷酸葡胺', 'MR0002', 0);

insert into MR_reports (ctid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid,
    pgdate, rpdate, pgdr, rpdr, facility, times, part, checktechnique, checkname, checksymptom,
    checkconclusion, obligate1, obligate2, obligate3, obligate4, obligate5, obligate6)
  values (3, '黄磊', '男', 28, '岁', null, '骨科', '赵强', null,
    date('now','localtime','-1 day'), date('now','localtime','-1 day'), null, '系统管理员', 'MR-1', 0,
    '颈椎', '平扫', 'T1WI、T2WI',
    '颈椎生理曲度变直，C4/5、C5/6椎间盘T2WI信号减低，向后突出，硬膜囊受压。',
    '颈椎退行性变；C4/5、C5/6椎间盘突出。', 1, null, 'MZ3003', null, 'MR1005', 1005);

insert into MR_reports (ctid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid,
    pgdate, rpdate, pgdr, rpdr, facility, times, part, checktechnique, checkname, checksymptom,
    checkconclusion, obligate1, obligate2, obligate3, obligate4, obligate5, obligate6)
  values (4, '吴敏', '女', 67, '岁', null, '神经内科', '张明', 'ZY2004',
    date('now','localtime'), date('now','localtime'), null, '王建国', 'MR-1', 480,
    '头颅', '平扫', 'T1WI、T2WI、DWI',
    '左侧基底节区见斑片状长T1长T2信号影，FLAIR呈高信号，DWI呈高信号。',
    '左侧基底节区急性脑梗塞。', 1, '5', null, '无', 'MR1003', 1003);

-- Appointments of today and yesterday, all three types (1 CT, 2 X-ray,
-- 3 MR). Department name in bedid, bed in sectionoffice. The first MR
-- appointment of today has report 1.
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('CT0101', '钱建军', '男', 45, '岁', '普外科', '8', 'ZY1001', null, date('now','localtime'),
    1, '陈志远', 320, date('now','localtime') || ' 08:05:00', null, 0, '登记员', '王芳', '13900000001', '腹痛待查');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('CT0102', '冯小梅', '女', 6, '岁', '急诊科', null, null, 'MZ1002', date('now','localtime'),
    1, '林晓燕', 280, date('now','localtime') || ' 10:40:00', null, 0, '管理员', '孙磊', null, '头部外伤');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('XR0201', '蒋文博', '男', 70, '岁', '骨科', '15', 'ZY1003', null, date('now','localtime'),
    2, '何建平', 80, date('now','localtime') || ' 08:20:00', null, 0, '登记员', '赵强', '13900000003', '右髋疼痛');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('XR0202', '沈佳', '女', 8, '月', '急诊科', null, null, 'MZ1004', date('now','localtime'),
    2, '马丽娟', 60, date('now','localtime') || ' 11:15:30', null, 0, '登记员', '孙磊', null, '发热咳嗽');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('MR0001', '李国华', '男', 52, '岁', '神经内科', '12', 'ZY2001', null, date('now','localtime'),
    3, '系统管理员', 600, date('now','localtime') || ' 07:50:00', 1, 1, '登记员', '张明', '13800000001', '头晕待查');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('MR0003', '韩雪', '女', 35, '岁', '骨科', null, null, 'MZ2003', date('now','localtime'),
    3, '王建国', 650, date('now','localtime') || ' 09:10:00', null, 0, '登记员', '赵强', '13800000003', '腰痛伴右下肢麻木');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('MR0004', '杨帆', '男', 3, '天', '普外科', '3', 'ZY2004', null, date('now','localtime'),
    3, '王建国', 700, date('now','localtime') || ' 13:30:00', null, 0, '管理员', '王芳', null, null);
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('CT0099', '朱立', '男', 58, '岁', '普外科', '6', 'ZY0999', null, date('now','localtime','-1 day'),
    1, '陈志远', 320, date('now','localtime','-1 day') || ' 14:00:00', null, 0, '登记员', '王芳', null, '肝占位复查');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('XR0199', '秦月', '女', 24, '岁', '骨科', null, null, 'MZ0998', date('now','localtime','-1 day'),
    2, '何建平', 80, date('now','localtime','-1 day') || ' 09:45:00', null, 0, '登记员', '赵强', null, '左腕外伤');
insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate,
    yylx, rpdr, sfje, yydate, ctid, zt, djz, sqdoctor, lxfs, lczd)
  values ('MR0099', '许强', '男', 41, '岁', '神经内科', '20', 'ZY0997', null, date('now','localtime','-1 day'),
    3, '系统管理员', 600, date('now','localtime','-1 day') || ' 16:00:00', null, 0, '登记员', '刘洋', null, '癫痫');
