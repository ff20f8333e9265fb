// The patterns every scan from the page leaves out.

import { Label } from '../components/ui/label'
import { Textarea } from '../components/ui/textarea'
import { exclusionPatterns } from '../model/exclusions'
import { ScanScopeStore } from '../stores/scan-scope-store'

/** Kept in the page's storage; takes effect at the next scan. */
export function ExclusionsSetting() {
  const text = ScanScopeStore((state) => state.exclusionText)
  const setText = ScanScopeStore((state) => state.setExclusionText)
  const count = exclusionPatterns(text).length
  return (
    <div className="flex flex-col gap-3 rounded-lg border bg-card p-4">
      <div className="flex flex-col gap-1.5">
        <Label htmlFor="exclusions">Exclusions</Label>
        <p className="text-[0.8rem] text-muted-foreground">
          Left out of every scan and never walked, one pattern a line as in .gitignore: <code>node_modules</code> and{' '}
          <code>*.tmp</code> match names anywhere, <code>/var/cache/</code> starts at the scanned folder, a trailing /
          matches folders only. Lines starting with # are comments.
        </p>
      </div>
      <Textarea
        id="exclusions"
        rows={4}
        spellCheck={false}
        className="font-mono"
        placeholder={'node_modules\n.git/\n*.tmp'}
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      <p className="text-xs text-muted-foreground" aria-live="polite">
        {count === 0 ? 'Nothing is left out.' : `${count} ${count === 1 ? 'pattern' : 'patterns'}, from the next scan on.`}
      </p>
    </div>
  )
}
