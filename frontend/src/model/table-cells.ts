// The optional columns' texts: pure, so each is table-tested.

/** "12.3 %" of the parent; "-" without a parent size to share. */
export function shareText(size: number, parentSize: number | undefined): string {
  if (parentSize === undefined || parentSize <= 0) return '-'
  return `${((Math.max(0, size) / parentSize) * 100).toFixed(1)} %`
}

/** "30,000"; "-" before the count is in, and for a file, which holds nothing. */
export function itemsText(items: number | undefined): string {
  return items === undefined ? '-' : items.toLocaleString('en-US')
}

const two = (n: number) => String(n).padStart(2, '0')

/** "2025-01-05 15:07", local time; "-" when unknown. */
export function modifiedText(milliseconds: number | undefined): string {
  if (milliseconds === undefined || !Number.isFinite(milliseconds)) return '-'
  const d = new Date(milliseconds)
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`
}
