/*
 * Supplies the stored-header texts, helpers and program-wide setup that the header tests share.
 * kDefaultRegattaHeader and kSisterSportHeader are written with plain "\n" and pass through
 * WithCrLf before use, so their whitespace text nodes match the stored CR LF form. TreeDiff walks
 * two pugixml trees in step and returns only the first difference, with a path built from child
 * indexes, so a failed comparison names one node; because it compares values exactly, the date
 * placeholders in the default header show up as value differences unless they are replaced first.
 * GlobalsForFixture fills the program-wide values a default build reads, so it has to be in place
 * before the build. Outcome and ElementText turn calls and lookups into text that expectation
 * tables can hold.
 */
#pragma once
// Hand-made fixtures of the stored header and helpers to compare trees.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <pugixml.hpp>
#include <string>

#include "core/globals.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "support/fresh_globals.h"
#include "videoheader/xml_document.h"

// Readable test output for texts.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace hdrtest {

// The default header of a regatta file (RGB_data and kavelund sections), as
// built with the program-wide values that GlobalsForFixture sets. Each "\n"
// stands for the CR LF text node of the stored header; "@FILEDATE@" for the
// program file's date, "@COMPILEDATE@" for the build date.
inline const char* kDefaultRegattaHeader =
    R"(<?xml version="1.0" encoding="iso-8859-1"?>
<!--XML file containing QDX QD3 header-->
<QDX_header>
<file_data>
<my_filename>/data/H12.qd3</my_filename>
<update_program>program name</update_program>
<creation_date>20-08-18 15:38:49</creation_date>
<update_date>not updated</update_date>
<last_capture_time>0000</last_capture_time>
<last_append_time/>
<num_streams>1</num_streams>
<frame_header_size>000</frame_header_size>
<num_frames>000</num_frames>
<num_segments>000</num_segments>
<timing_bias>000</timing_bias>
<b_rotated>f</b_rotated>
<comp_name>FINISH-PC</comp_name>
<comp_captureinfo>Unknown capture info!</comp_captureinfo>
<capture_sample_size>Unknown capture info!</capture_sample_size>
<comp_cpuinfo>CPU= x86 4 core 3.2GHz</comp_cpuinfo>
<comp_cpubitness>64</comp_cpubitness>
<comp_physram>8 GB</comp_physram>
<comp_osbitness>64</comp_osbitness>
<capture_property>HDMI 1 YUY2</capture_property>
<selected_crop/>
<capture_source/>
<actual_sample>440x1080 50 fps</actual_sample>
<comp_manufacturer_model>Acme Box 7</comp_manufacturer_model>
<phidget_serial>12345</phidget_serial>
<prog_id>Kavelund_HDMI, Full version</prog_id>
<exe_name>test_videoheader</exe_name>
<prog_version>Compiled</prog_version>
<prog_major>6</prog_major>
<prog_minor>1</prog_minor>
<prog_revision>59</prog_revision>
<compile_date>@COMPILEDATE@</compile_date>
<computer_uptime> 00:01,00</computer_uptime>
<program_uptime> 00:05,00</program_uptime>
<exe_filedate>@FILEDATE@</exe_filedate>
<os_version>Debian GNU/Linux 12</os_version>
<subject_name>0000</subject_name>
<file_comment1>0000</file_comment1>
<file_comment2>0000</file_comment2>
<file_comment3>0000</file_comment3>
<file_comment4>0000</file_comment4>
<file_comment5>0000</file_comment5>
<specapp1/>
<specapp2/>
<hdr_spare1>0000</hdr_spare1>
<hdr_spare2>0000</hdr_spare2>
<hdr_spare3>0000</hdr_spare3>
<hdr_spare4>0000</hdr_spare4>
<hdr_spare5>0000</hdr_spare5>
</file_data><RGB_data>
<RGB_X>000</RGB_X>
<RGB_Y>000</RGB_Y><RGB_image_size>0000000</RGB_image_size>
<RGB_max_seen_size>0000000</RGB_max_seen_size>
<RGB_comp_threshold>0000000</RGB_comp_threshold>
<RGB_compressed_max_size>0000000</RGB_compressed_max_size>
<RGB_compressed_buffer_size>0000000</RGB_compressed_buffer_size>
<RGB_compressed_min_size>99999999</RGB_compressed_min_size>
<RGB_sample_size>0000000</RGB_sample_size>
<RGB_interlaced>Y</RGB_interlaced>
<RGB_rotated>Y</RGB_rotated>
<RGB_preview_on>Y</RGB_preview_on>
<RGB_fourcc>none</RGB_fourcc>
<RGB_JPEG_Codec>none</RGB_JPEG_Codec>
<RGB_fps>000</RGB_fps>
<RGB_JPEG_Quality>0000</RGB_JPEG_Quality>
<RGB_JPEG_Quality_num_reduced>0000</RGB_JPEG_Quality_num_reduced>

</RGB_data>

<kavelund>
<is-Kavelund>y</is-Kavelund>
<marathon_mode>n</marathon_mode>
<goal_x_1>000</goal_x_1>
<goal_y_1>000</goal_y_1>
<goal_x_2>000</goal_x_2>
<goal_y_2>000</goal_y_2>
<lane_x_0>000</lane_x_0>
<lane_y_0>000</lane_y_0>
<lane_x_1>000</lane_x_1>
<lane_y_1>000</lane_y_1>
<lane_x_2>000</lane_x_2>
<lane_y_2>000</lane_y_2>
<lane_x_3>000</lane_x_3>
<lane_y_3>000</lane_y_3>
<lane_x_4>000</lane_x_4>
<lane_y_4>000</lane_y_4>
<lane_x_5>000</lane_x_5>
<lane_y_5>000</lane_y_5>
<lane_x_6>000</lane_x_6>
<lane_y_6>000</lane_y_6>
<lane_x_7>000</lane_x_7>
<lane_y_7>000</lane_y_7>
<lane_x_8>000</lane_x_8>
<lane_y_8>000</lane_y_8>
<lane_x_9>000</lane_x_9>
<lane_y_9>000</lane_y_9>
<lane_x_10>000</lane_x_10>
<lane_y_10>000</lane_y_10>
<lane_x_11>000</lane_x_11>
<lane_y_11>000</lane_y_11>
<lane_x_12>000</lane_x_12>
<lane_y_12>000</lane_y_12>
<lane_x_13>000</lane_x_13>
<lane_y_13>000</lane_y_13>
<lane_x_14>000</lane_x_14>
<lane_y_14>000</lane_y_14>
<lane_x_15>000</lane_x_15>
<lane_y_15>000</lane_y_15>
<event_name>nnn</event_name>
<b_lanes_visible>t</b_lanes_visible>
<b_lanes_flipped>f</b_lanes_flipped>
<b_lanes_locked>f</b_lanes_locked>
<b_lanes_reversed>f</b_lanes_reversed>
<num_lanes>0</num_lanes>
<b_show_goalline>f</b_show_goalline>
<num_heats>1</num_heats>
<start_lane>1</start_lane>
<heat_record id="1">
<heat_ID/>
<heat_comment/>
<start_local_mill>000</start_local_mill>
<start_pc_mill>000</start_pc_mill>
<start_hdmi_events>000000</start_hdmi_events>
<heat_correction_mill>000</heat_correction_mill>

<lane_record id="0">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="1">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="2">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="3">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="4">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="5">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="6">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="7">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="8">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="9">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="10">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="11">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="12">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="13">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="14">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<lane_record id="15">
<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>

<goal_field>000</goal_field>
</lane_record>
<heat_comment>nnn</heat_comment>
</heat_record>
</kavelund>
</QDX_header>
)";

// A header of the sibling dog-race product: a short file_data and the
// tassevik section with two boxes, as such files carry them.
inline const char* kSisterSportHeader =
    R"(<?xml version="1.0" encoding="iso-8859-1"?>
<QDX_header>
<file_data>
<num_frames>12</num_frames>
</file_data>
<tassevik><hova_event>Hova event name</hova_event>
<hova_heat_ID>Hova heat ID</hova_heat_ID>
<hova_heat_name>Hova heat name</hova_heat_name>
<hova_heat_length>000</hova_heat_length>
<hova_goal_finish>Hova goal finish</hova_goal_finish>
<hova_goal_split>Hova goal split</hova_goal_split>
<hova_start_datetime>hova start date time</hova_start_datetime>
<hova_start_local_mill>hova_start_local_mill</hova_start_local_mill>
<hova_start_HDMI_events>hova_start_HDMI_events</hova_start_HDMI_events>
<hova_start_PC_mill>hova_start_PC_mill</hova_start_PC_mill>
<hova_goal_time_offset>0000</hova_goal_time_offset>
<hova_split_time_offset>0000</hova_split_time_offset>
<hova_box_delay>0000</hova_box_delay>
<hova_split_firewire_ID>000</hova_split_firewire_ID>
<hova_goal_firewire_ID>000</hova_goal_firewire_ID>
<hova_ph_serial>000</hova_ph_serial>



<box id="1"><dog_name>dog name</dog_name>
<dog_weight>dog weight</dog_weight>
<dog_heat_time>000000</dog_heat_time>
<dog_heat_click_time>000000</dog_heat_click_time>
<dog_heat_frame>000000</dog_heat_frame>
<dog_split_time>000000</dog_split_time>
<dog_split_click_time>000000</dog_split_click_time>
<dog_split_frame>000000</dog_split_frame>
<dog_heat_rank>00</dog_heat_rank>
<dog_split_rank>00</dog_split_rank>
<dog_dead_heat>f</dog_dead_heat>
<dog_heat_spare1>00000</dog_heat_spare1>
<dog_heat_spare2>00000</dog_heat_spare2>
</box>



<box id="2"><dog_name>Rex</dog_name>
<dog_heat_time>31250</dog_heat_time>
<dog_split_time>15100</dog_split_time>
<dog_heat_frame>40000</dog_heat_frame>
<dog_dead_heat>true</dog_dead_heat>
</box>
</tassevik>
</QDX_header>
)";

// Every "\n" of a fixture as the header's CR LF.
inline QString WithCrLf(const char* text) {
  // Each LF becomes CR LF, so "a\nb" turns into "a\r\nb"; text that already held "\r\n" would come
  // out as "\r\r\n", which is why the fixtures keep to bare "\n".
  return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// The first difference of two trees, as a path and a reason; empty when equal.
inline std::string TreeDiff(pugi::xml_node a, pugi::xml_node b, const std::string& at = "") {
  // Makes CR and LF visible in a failure message: a CR LF text node prints as the four characters
  // \r\n, so a line-end difference does not look like two equal empty values.
  auto show = [](const char* s) {
    std::string out;
    for (const char* p = s; *p; ++p)
      out += *p == '\r' ? std::string("\\r") : *p == '\n' ? std::string("\\n") : std::string(1, *p);
    return out;
  };
  // The path grows one step per level, and a child's step carries its index among all children,
  // text nodes included: child 3 of "/QDX_header" is reported as "/QDX_header[3]/file_data". Text
  // nodes have no name, so their steps end in a bare "/".
  const std::string here = at + "/" + a.name();
  // Node kind is compared first, so an element standing where the other tree has a text node is
  // reported by the two pugixml node_type numbers, not as a name or value mismatch.
  if (a.type() != b.type())
    return here + ": node type " + std::to_string(a.type()) + " vs " + std::to_string(b.type());
  if (std::string(a.name()) != b.name()) return here + ": name " + a.name() + " vs " + b.name();
  // For an element pugixml keeps its text in a child node, so a changed element text shows up one
  // level deeper, as the value of that child.
  if (std::string(a.value()) != b.value())
    return here + ": value '" + show(a.value()) + "' vs '" + show(b.value()) + "'";
  // Attributes are paired by position, so the same attributes in another order count as a
  // difference; the loop stops at the first mismatch or when either list ends.
  pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
  for (; x && y; x = x.next_attribute(), y = y.next_attribute())
    if (std::string(x.name()) != y.name() || std::string(x.value()) != y.value())
      return here + ": attribute " + x.name() + "=" + x.value() + " vs " + y.name() + "=" +
             y.value();
  if (x || y) return here + ": attribute count";
  // Children are compared in step and depth first, and the first non-empty result from any subtree
  // ends the whole walk, so later differences are not reported.
  pugi::xml_node c = a.first_child(), d = b.first_child();
  int i = 0;
  for (; c && d; c = c.next_sibling(), d = d.next_sibling(), ++i) {
    std::string diff = TreeDiff(c, d, here + "[" + std::to_string(i) + "]");
    if (!diff.empty()) return diff;
  }
  // Extra means the first tree still has children after the second ran out; missing is the
  // reverse. The child's value is shown because surplus nodes are often nameless CR LF text nodes.
  if (c) return here + ": extra child " + c.name() + " '" + show(c.value()) + "'";
  if (d) return here + ": missing child " + d.name() + " '" + show(d.value()) + "'";
  // An empty string means no difference was found anywhere below a and b.
  return {};
}

// Program-wide values the default header reads, set for one test.
class GlobalsForFixture {
 public:
  // Each value here reappears in kDefaultRegattaHeader, for instance Computer_Name as comp_name
  // "FINISH-PC" and Capture_Rate_Info as actual_sample "440x1080 50 fps", so a header built under
  // these values can be compared with the fixture text.
  GlobalsForFixture() {
    g_Capture.Capture_File_Name = QStringLiteral("/data/H12.qd3");
    g_Program.Computer_Name = QStringLiteral("FINISH-PC");
    g_Program.CPU_Info = QStringLiteral("CPU= x86 4 core 3.2GHz");
    g_Program.CPU_Bitness = QStringLiteral("64");
    g_Program.Total_Memory = QStringLiteral("8 GB");
    g_Program.OS_Bitness = QStringLiteral("64");
    g_Capture.Capture_Info = QStringLiteral("HDMI 1 YUY2");
    g_Capture.Capture_Rate_Info = QStringLiteral("440x1080 50 fps");
    g_Program.Manufacturer_Model = QStringLiteral("Acme Box 7");
    g_Capture.Phidget_Serial = QStringLiteral("12345");
    g_Program.Product_Name = kProductName;
    g_Program.OS_Caption = QStringLiteral("Debian GNU/Linux 12");
    g_Program.Compiled = true;
    // Only the kavelund section flag is on, with marathon mode off, matching a fixture that
    // carries a kavelund section with marathon_mode "n" and no golf or tassevik section.
    kv::Station().Marathon_Mode = false;
    g_Program.Kavelund_Section = true;
    g_Program.Golf_Sections = false;
    g_Program.Tassevik_Section = false;
  }
  // Hands the program-wide state to Reset_Core_Globals when the object goes, so the values set
  // above do not carry into the next test.
  ~GlobalsForFixture() { kvtest::Reset_Core_Globals(); }
};

// A get's result as text, or "raise N" when it raised error N.
template <typename F>
QString Outcome(F&& get) {
  // Each branch calls get exactly once; any exception other than vb::Error passes out unchanged.
  // Numbers go through QString::number, so a getter returning 0 from a stored "000" gives "0",
  // while a getter that returns the stored text gives "000".
  try {
    using R = decltype(get());
    // R comes from decltype, which does not evaluate get, so choosing a branch has no side
    // effects; with if constexpr only the chosen branch has to compile for R.
    if constexpr (std::is_same_v<R, QString>)
      return get();
    else if constexpr (std::is_same_v<R, bool>)
      return get() ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_void_v<R>) {
      get();
      // A void call that returns gives "ok", so setters that finish and setters that raise can sit
      // in the same table.
      return QStringLiteral("ok");
    } else
      return QString::number(get());
  } catch (const vb::Error& e) {
    // Only the error number is kept, as in "raise 91", so expectations match on the number and not
    // on any message.
    return QStringLiteral("raise %1").arg(e.number);
  }
}

// The text of the first element the path finds, or "(none)".
inline QString ElementText(const pugi::xml_document& doc, const char* path) {
  // select_node takes the first match in document order; "(none)" keeps a missing element apart
  // from one whose text is empty.
  pugi::xpath_node n = doc.select_node(path);
  return n ? kv::NodeText(n.node()) : QStringLiteral("(none)");
}

}  // namespace hdrtest
