// The Latency page: the run (START), the graphs of its six series, the check boxes that
// show or hide them, the axis ranges typed into the min/max fields (REDRAW), the filter
// switch and the colours of the graph tabs.
#pragma once

namespace varnel {

// Plot handles of the six series; 0 while not drawn in the latest run.
extern int position_error_plot, velocity_plot, latency_plot, average_latency_plot, along_track_plot,
    cross_track_plot;

int start_latency_calc(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int redraw_latency(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int filter_change(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int graph_display(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int graph_tab(int panel, int event, void* callback_data, int event_data1, int event_data2);

// Draws the six series as they are (DISTANCE, INSTTIME, PLOT2), the ranges into the
// min/max fields and the summary into LATENCY_AVG; the end of a run.
void draw_latency_graphs();

// Axis range of a series from its smallest and largest value: a tenth of each bound's
// size beyond it; a range with nothing in it is widened by 1 each way.
void latency_axis_range(double min, double max, double* lower, double* upper);

// Registers the callbacks above by their names.
void register_latency_callbacks();

}  // namespace varnel
