#pragma once
// The line-clearance record statement as the option form sends it to the provider, byte for
// byte: two branches, records tied to a manufacturing order (TD004 '1') and to a routing
// operation (TD004 '2'), joined by UNION ALL with the same conditions and one ORDER BY. Tests
// and the benchmark run exactly this text against both backends.
#include <string>

namespace nv::demo {

// both: the conditions appended to each branch after its kind, as the form appends them (for
// example " and (TD001='QC09')", which follows the kind's own trailing blank); firstOnly:
// what the first branch alone gets once its where text was finished (the send status, for
// example " and (TD022=0)"). The first branch's conditions end up in parentheses.
inline std::string LineClearanceStatement(const std::string& both = "",
                                          const std::string& firstOnly = "") {
  const auto trimmedRight = [](std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    return s;
  };
  const std::string creatorColumns =
      ", AA.MF001 AS AAMF001, AA.MF002 AS AAMF002, BB.MF002 AS BBMF002 ";
  const std::string creatorJoins =
      " LEFT JOIN $$ADMMF AS AA ON AA.MF001 = GMPTD.CREATOR  LEFT JOIN $$ADMMF AS BB ON BB.MF001 = "
      "TD018 ";
  const std::string firstSelect =
      "SELECT TD001,TD002,TD003,TD004,TD005,TD006,TD023,TD007, CMSMQ.MQ002 AS MQ002,CMSMQB.MQ002 "
      "AS MQ002B,CMSMW.MW002 AS MW002, TA006,TA034,TA035,TA057,TA058,TA015,TA021,CMSMD.MD002 AS "
      "MD002, TD008,TD010,TD011,TD024,TD012,TD013,TD025,TD026,TD014, "
      "TD027,TD015,TD016,TD017,TD018,TD019,TD020,TD021,TD009, CMSMWB.MW002 AS MW002B, TD022,MV002 "
      "as CMSMV002 " +
      trimmedRight(creatorColumns) + " ";
  const std::string firstJoins =
      "LEFT  JOIN $$MOCTA AS MOCTA ON TA001=TD005 AND TA002=TD006  LEFT  JOIN $$CMSMQ AS CMSMQ ON "
      "TD001=CMSMQ.MQ001  LEFT  JOIN $$CMSMQ AS CMSMQB ON TA001=CMSMQB.MQ001  LEFT  JOIN $$CMSMQ "
      "AS "
      "CMSMQC ON TD010=CMSMQC.MQ001  LEFT  JOIN $$CMSMW AS CMSMW ON TD007=CMSMW.MW001  LEFT  JOIN "
      "$$CMSMW AS CMSMWB ON TD012=CMSMWB.MW001  LEFT  JOIN $$CMSMD AS CMSMD ON TA021=CMSMD.MD001  "
      "LEFT  JOIN $$CMSMV AS CMSMV ON TD009=CMSMV.MV001 " +
      trimmedRight(creatorJoins) + " ";
  const std::string firstKind = trimmedRight("TD004='1' " + both);
  const std::string first = firstSelect + "FROM $$GMPTD AS GMPTD " + firstJoins + "WHERE (" +
                            firstKind + (firstOnly.empty() ? "" : " " + firstOnly) + ") ";
  const std::string second =
      " SELECT TD001,TD002,TD003,TD004,TD005,TD006,TD023,TD007, CMSMQ.MQ002 AS MQ002,CMSMQB.MQ002 "
      "AS MQ002B,CMSMW.MW002 AS MW002, "
      "MOCTA.TA006,MOCTA.TA034,MOCTA.TA035,MOCTA.TA057,MOCTA.TA058,MOCTA.TA015,SFCTA.TA006,CMSMD."
      "MD002 AS MD002, TD008,TD010,TD011,TD024,TD012,TD013,TD025,TD026,TD014, "
      "TD027,TD015,TD016,TD017,TD018,TD019,TD020,TD021,TD009, CMSMWB.MW002 AS MW002B, TD022,MV002 "
      "as CMSMV002" +
      creatorColumns + " FROM $$GMPTD AS GMPTD " +
      " LEFT  JOIN $$MOCTA AS MOCTA ON MOCTA.TA001=TD005 AND MOCTA.TA002=TD006  LEFT  JOIN $$SFCTA "
      "AS SFCTA ON TD005=SFCTA.TA001 AND TD006=SFCTA.TA002 AND TD023=SFCTA.TA003 AND "
      "TD007=SFCTA.TA004  LEFT  JOIN $$CMSMQ AS CMSMQ ON TD001=CMSMQ.MQ001  LEFT  JOIN $$CMSMQ AS "
      "CMSMQB ON SFCTA.TA001=CMSMQB.MQ001  LEFT  JOIN $$CMSMQ AS CMSMQC ON TD010=CMSMQC.MQ001  "
      "LEFT  JOIN $$CMSMW AS CMSMW ON TD007=CMSMW.MW001  LEFT  JOIN $$CMSMW AS CMSMWB ON "
      "TD012=CMSMWB.MW001  LEFT  JOIN $$CMSMD AS CMSMD ON SFCTA.TA006=CMSMD.MD001  LEFT  JOIN "
      "$$CMSMV AS CMSMV ON TD009=CMSMV.MV001 " +
      creatorJoins + " WHERE TD004='2' " + both;
  return first + " UNION ALL " + second + "ORDER BY TD001,TD002 ";
}

}  // namespace nv::demo
