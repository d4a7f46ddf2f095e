# Reads what `tmux capture-pane -e -p` prints and prints how many cells blink although
# their foreground is their background: such a cell shows nothing and must not blink,
# since some terminals show blink as a bright background.
use strict;
use warnings;
my ($fg, $bg, $blink, $bad) = ('default', 'default', 0, 0);
local $/;
my $text = <STDIN> // '';
while ($text =~ /\e\[([0-9;:]*)m|([^\e\n])/g) {
  if (defined $2) {
    $bad++ if $blink && $fg ne 'default' && $fg eq $bg;
    next;
  }
  my @p = split /[;:]/, $1;
  @p = (0) unless @p;
  while (@p) {
    my $n = shift @p;
    $n = 0 if $n eq '';
    if ($n == 0) { ($fg, $bg, $blink) = ('default', 'default', 0); }
    elsif ($n == 5 || $n == 6) { $blink = 1; }
    elsif ($n == 25) { $blink = 0; }
    elsif ($n == 38 || $n == 48) {
      my $kind = shift @p // 0;
      my $colour = $kind == 5 ? 'i' . (shift @p // 0) : join(',', 'rgb', splice(@p, 0, 3));
      if ($n == 38) { $fg = $colour; } else { $bg = $colour; }
    }
    elsif ($n == 39) { $fg = 'default'; }
    elsif ($n == 49) { $bg = 'default'; }
    elsif ($n >= 30 && $n <= 37) { $fg = 'i' . ($n - 30); }
    elsif ($n >= 90 && $n <= 97) { $fg = 'i' . ($n - 82); }
    elsif ($n >= 40 && $n <= 47) { $bg = 'i' . ($n - 40); }
    elsif ($n >= 100 && $n <= 107) { $bg = 'i' . ($n - 92); }
  }
}
print "$bad\n";
